#pragma once
// Captures composed sample by sample for the decoding tests: UART frames, an SPI transfer and
// an I2C write on chosen channels (index 0 = ch1, bit 7 of a sample), with the places where
// each byte lies, so that tests can check the sample ranges a decoder reports.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/samples.h"

namespace kvx::testing {

// Builds a capture by holding the levels of the eight channels for a number of samples.
class SignalComposer {
 public:
  explicit SignalComposer(Sample idle = 0x00) : levels_(idle) {}
  void Set(int channel, bool high);
  void Hold(std::size_t count);  // appends `count` samples of the present levels
  std::size_t Size() const { return samples_.size(); }
  const SampleBuffer& Samples() const { return samples_; }

 private:
  Sample levels_;
  SampleBuffer samples_;
};

struct Placed {
  std::uint8_t Value;
  std::size_t Start;  // the first sample of its frame or its first bit
  std::size_t End;    // one past its last bit
};

// 8N1 frames, least significant bit first, idle high; bit i of a frame starting at s covers
// samples s + round(i * samplesPerBit) onwards. `gap` idle samples before each frame.
std::vector<Placed> AppendUart(SignalComposer& composer, int channel, double samplesPerBit,
                               const std::vector<std::uint8_t>& bytes, std::size_t gap);

// SPI mode 0, most significant bit first, chip select low for the transfer; MOSI and MISO
// change while the clock is low and are read on its rising edge. `half` samples per half clock.
struct SpiChannels {
  int Clock, Mosi, Miso, Select;
};
std::vector<Placed> AppendSpi(SignalComposer& composer, const SpiChannels& channels,
                              std::size_t half, const std::vector<std::uint8_t>& mosi,
                              const std::vector<std::uint8_t>& miso);

// An I2C write: start, the 7-bit address with the write bit, then the bytes, each acknowledged
// by the receiver, then stop. Returns the address byte (address << 1) and the data bytes.
std::vector<Placed> AppendI2cWrite(SignalComposer& composer, int scl, int sda, std::size_t half,
                                   std::uint8_t address, const std::vector<std::uint8_t>& bytes);

}  // namespace kvx::testing
