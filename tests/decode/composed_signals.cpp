/*
 * Composes captures by keeping one level word for all channels and appending copies of it: Set
 * changes one channel's bit in that word, and Hold appends the word a number of times. The Append
 * functions drive Set and Hold with the bit timing of UART, SPI mode 0 and an I2C write. They read
 * Size() before and after each byte to report where it lies. Every call appends at the end, so
 * protocols can be laid one after another in a single capture.
 */
#include "decode/composed_signals.h"

#include <cmath>

namespace kvx::testing {

void SignalComposer::Set(int channel, bool high) {
  const Sample mask = ChannelMask(channel);
  // The bitwise results are int after promotion, so each is cast back to Sample; the other
  // channels' bits are left as they are.
  levels_ = high ? static_cast<Sample>(levels_ | mask) : static_cast<Sample>(levels_ & ~mask);
}

void SignalComposer::Hold(std::size_t count) { samples_.insert(samples_.end(), count, levels_); }

std::vector<Placed> AppendUart(SignalComposer& composer, int channel, double samplesPerBit,
                               const std::vector<std::uint8_t>& bytes, std::size_t gap) {
  std::vector<Placed> placed;
  // Boundaries are rounded from the frame start rather than per bit width, so rounding never
  // accumulates: at 17.36 samples per bit the edges are 0, 17, 35, 52, giving widths 17, 18, 17,
  // and ten bits span lround(173.6) = 174 samples.
  const auto edge = [&](int bit) { return static_cast<std::size_t>(std::lround(bit * samplesPerBit)); };
  for (const std::uint8_t byte : bytes) {
    composer.Set(channel, true);
    composer.Hold(gap);
    const std::size_t start = composer.Size();
    for (int bit = 0; bit < 10; ++bit) {
      // Bit 0 is the low start bit, bit 9 the high stop bit, and bits 1 to 8 carry the data from
      // the byte's bit 0 upward.
      const bool level = bit == 0 ? false : bit == 9 ? true : ((byte >> (bit - 1)) & 1) != 0;
      composer.Set(channel, level);
      composer.Hold(edge(bit + 1) - edge(bit));
    }
    placed.push_back({byte, start, composer.Size()});
  }
  composer.Set(channel, true);
  composer.Hold(gap);
  return placed;
}

std::vector<Placed> AppendSpi(SignalComposer& composer, const SpiChannels& channels,
                              std::size_t half, const std::vector<std::uint8_t>& mosi,
                              const std::vector<std::uint8_t>& miso) {
  std::vector<Placed> placed;
  composer.Set(channels.Select, true);
  composer.Set(channels.Clock, false);
  composer.Hold(4 * half);
  composer.Set(channels.Select, false);
  composer.Hold(2 * half);
  // miso is read at the same index as mosi, so it needs at least as many bytes. Each byte takes 16
  // * half samples, and its first rising clock edge comes half a clock after its start.
  for (std::size_t i = 0; i < mosi.size(); ++i) {
    const std::size_t start = composer.Size();
    for (int bit = 7; bit >= 0; --bit) {
      composer.Set(channels.Mosi, ((mosi[i] >> bit) & 1) != 0);
      composer.Set(channels.Miso, ((miso[i] >> bit) & 1) != 0);
      composer.Hold(half);
      composer.Set(channels.Clock, true);
      composer.Hold(half);
      composer.Set(channels.Clock, false);
    }
    placed.push_back({mosi[i], start, composer.Size()});
  }
  composer.Hold(2 * half);
  composer.Set(channels.Select, true);
  composer.Hold(4 * half);
  return placed;
}

std::vector<Placed> AppendI2cWrite(SignalComposer& composer, int scl, int sda, std::size_t half,
                                   std::uint8_t address, const std::vector<std::uint8_t>& bytes) {
  std::vector<Placed> placed;
  composer.Set(scl, true);
  composer.Set(sda, true);
  composer.Hold(4 * half);
  composer.Set(sda, false);  // start: SDA falls while SCL is high
  composer.Hold(half);
  composer.Set(scl, false);
  composer.Hold(half);
  // The shift leaves the R/W bit 0 for a write, and the cast keeps only the low eight bits.
  std::vector<std::uint8_t> frame{static_cast<std::uint8_t>(address << 1)};
  frame.insert(frame.end(), bytes.begin(), bytes.end());
  for (const std::uint8_t byte : frame) {
    const std::size_t start = composer.Size();
    // Nine clocks per byte take 18 * half samples; steps 8 to 1 put the byte's bits 7 to 0 on SDA.
    for (int bit = 8; bit >= 0; --bit) {
      // Bit 0 of the nine is the receiver's acknowledge: SDA low.
      composer.Set(sda, bit > 0 && ((byte >> (bit - 1)) & 1) != 0);
      composer.Hold(half);
      composer.Set(scl, true);
      composer.Hold(half);
      composer.Set(scl, false);
    }
    placed.push_back({byte, start, composer.Size()});
  }
  // SDA is pulled low while SCL is low, so that it can rise once SCL is high.
  composer.Set(sda, false);
  composer.Hold(half);
  composer.Set(scl, true);
  composer.Hold(half);
  composer.Set(sda, true);  // stop: SDA rises while SCL is high
  composer.Hold(4 * half);
  return placed;
}

}  // namespace kvx::testing
