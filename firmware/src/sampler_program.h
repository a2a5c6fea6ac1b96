#pragma once
// The programmable-I/O programs that sample GPIO2..GPIO9. Every sample, in the trigger loops as in
// the capture, is one `in pins, 8` exactly six PIO cycles after the previous one, so the trigger
// condition is judged at every sample and the sample that meets it is the first of the capture.
// With clk_sys at 12 MHz the PIO clock dividers 1, 10, 100 and 1000 give 2 MHz, 200 kHz, 20 kHz
// and 2 kHz exactly. Samples are shifted in to the right and pushed four to a word, so that the
// buffer holds them in order, one byte each, bit k = GPIO(2 + k).
#include <stddef.h>
#include <stdint.h>

#include "sim/device_protocol.h"

namespace kvx::pico {

inline constexpr uint32_t kPioCyclesPerSample = 6;
inline constexpr unsigned kFirstChannelPin = 2;
inline constexpr unsigned kSamplerMaxLength = 16;

struct SamplerProgram {
  uint16_t Code[kSamplerMaxLength]{};
  uint8_t Length = 0;
  uint8_t WrapBottom = 0;  // the capture loop: one instruction that wraps onto itself
  uint8_t WrapTop = 0;
  bool TakesPattern = false;  // the first instruction pulls the compare pattern (bits 24..31)
};

namespace pio_code {
enum : uint16_t { kPins = 0, kX = 1, kY = 2, kNull = 3, kIsr = 6, kOsr = 7 };
enum : uint16_t { kAlways = 0, kXZero = 1, kXNonZeroDecrement = 2, kXNotY = 5 };
constexpr uint16_t Delay(unsigned cycles) { return static_cast<uint16_t>(cycles << 8); }
constexpr uint16_t Jmp(uint16_t condition, unsigned address, unsigned delay = 0) {
  return static_cast<uint16_t>(Delay(delay) | (condition << 5) | address);
}
constexpr uint16_t In(uint16_t source, unsigned bits, unsigned delay = 0) {
  return static_cast<uint16_t>(0x4000 | Delay(delay) | (source << 5) | (bits & 31));
}
constexpr uint16_t Out(uint16_t destination, unsigned bits) {
  return static_cast<uint16_t>(0x6000 | (destination << 5) | (bits & 31));
}
constexpr uint16_t Mov(uint16_t destination, uint16_t source, unsigned delay = 0) {
  return static_cast<uint16_t>(0xA000 | Delay(delay) | (destination << 5) | source);
}
inline constexpr uint16_t kPullBlock = 0x80A0;
inline constexpr uint16_t kNop = Mov(kY, kY);
}  // namespace pio_code

// The pin offset (0 = GPIO2) that carries a bit of the device's byte: the device swaps the
// channels of each pair, and the swap is its own inverse.
constexpr unsigned PinOfDeviceBit(unsigned bit) { return bit ^ 1u; }
constexpr uint8_t DeviceByteFromPins(uint8_t pins) {
  return static_cast<uint8_t>(((pins & 0x55u) << 1) | ((pins & 0xAAu) >> 1));
}

constexpr SamplerProgram BuildSamplerProgram(const sim::DeviceAcquire& request) {
  using namespace pio_code;
  SamplerProgram program;
  auto add = [&program](uint16_t instruction) { program.Code[program.Length++] = instruction; };
  if (request.Mode == sim::kDeviceTriggerCompare) {
    // Y holds the pattern; each pass takes a sample into an empty ISR and compares it whole.
    program.TakesPattern = true;
    add(kPullBlock);
    add(Mov(kY, kOsr));
    const unsigned loop = program.Length;
    add(Mov(kIsr, kNull));
    add(In(kPins, 8));
    add(Mov(kX, kIsr));
    add(Jmp(kXNotY, loop, 2));
  } else if (request.Mode == sim::kDeviceTriggerEdge) {
    // Two loops of one sample each: the first waits for a sample at the level before the edge,
    // the second for the next sample at the level after it. The channel's bit is moved from
    // the ISR through the OSR into X.
    const unsigned shift = 24 + PinOfDeviceBit(request.First);
    const bool rising = request.Second == sim::kDeviceEdgeRising;
    for (int phase = 0; phase < 2; ++phase) {
      const unsigned loop = program.Length;
      add(Mov(kIsr, kNull));
      add(In(kPins, 8));
      add(Mov(kOsr, kIsr));
      add(Out(kNull, shift));
      add(Out(kX, 1));
      // Stay while the sample is at the level this loop waits to see change.
      const bool waitingWhileHigh = (phase == 0) == rising;
      add(Jmp(waitingWhileHigh ? kXNonZeroDecrement : kXZero, loop));
    }
  }
  // After a trigger loop the last sample taken (still in the ISR) is the first of the capture;
  // the no-op keeps the next sample one period behind it.
  if (program.Length > 0) add(kNop);
  program.WrapBottom = program.WrapTop = program.Length;
  add(In(kPins, 8, kPioCyclesPerSample - 1));
  return program;
}

// The PIO clock divider for a rate, or 0 when the system clock does not divide into it whole.
constexpr uint32_t SamplerClockDivider(uint32_t systemHz, uint32_t rateHz) {
  const uint32_t perSample = rateHz * kPioCyclesPerSample;
  return systemHz % perSample == 0 ? systemHz / perSample : 0;
}

}  // namespace kvx::pico
