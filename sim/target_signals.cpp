#include "sim/target_signals.h"

#include <string_view>

namespace kvx::sim {

namespace {

constexpr std::uint64_t kSpiSelectLead = 8;  // select goes low this many samples into a slot

// 8N1, least significant bit first, line idle high. `t` counts from the start of the burst of
// frame `frame`; the characters of the earlier bursts came before.
bool UartLine(std::uint64_t frame, std::uint64_t t) {
  constexpr std::string_view text = kUartText;
  constexpr std::uint64_t kSlotsPerBurst = (kFrameLength - kPauseLength) / kUartSlotLength;
  static_assert(kSlotsPerBurst * kUartSlotLength == kFrameLength - kPauseLength,
                "a character cut off by the pause would reach a receiver as garbage");
  const std::uint64_t slot = t / kUartSlotLength;
  const std::uint64_t bit = (t % kUartSlotLength) / kUartBitLength;
  const auto character =
      static_cast<std::uint8_t>(text[(frame * kSlotsPerBurst + slot) % text.size()]);
  if (bit == 1) return false;  // start bit, after an idle bit
  if (bit >= 2 && bit <= 9) return ((character >> (bit - 2)) & 1u) != 0;
  return true;  // idle, stop bit, idle
}

struct SpiLines {
  bool Select = true;  // active low
  bool Clock = false;
  bool Data = false;
};

// Mode 0: data changes while the clock is low and is valid on its rising edge, most significant
// bit first.
SpiLines Spi(std::uint64_t t) {
  const std::uint64_t slot = t / kSpiSlotLength;
  const std::uint64_t position = t % kSpiSlotLength;
  if (position < kSpiSelectLead || position >= kSpiSelectLead + 8 * kSpiClockLength) return {};
  const std::uint64_t phase = position - kSpiSelectLead;
  const std::uint64_t bit = phase / kSpiClockLength;
  const auto value = static_cast<std::uint8_t>(0x5A + slot * 0x1D);
  return {false, (phase % kSpiClockLength) >= kSpiClockLength / 2,
          ((value >> (7 - bit)) & 1u) != 0};
}

bool PwmLine(std::uint64_t t) {
  constexpr std::uint64_t kDutyPercent[] = {25, 50, 75};
  const std::uint64_t duty = kDutyPercent[(t / kPwmDutyRun) % 3];
  return (t % kPwmPeriod) * 100 < duty * kPwmPeriod;
}

}  // namespace

Sample TargetSample(std::uint64_t index) {
  const std::uint64_t inFrame = index % kFrameLength;
  if (inFrame < kPauseLength) return 0;
  const std::uint64_t t = inFrame - kPauseLength;
  const SpiLines spi = Spi(t);
  const std::uint64_t counter = t / kCounterStep;
  const bool lines[kChannelCount] = {UartLine(index / kFrameLength, t),
                                     spi.Select,
                                     spi.Clock,
                                     spi.Data,
                                     (counter & 4) != 0,
                                     (counter & 2) != 0,
                                     (counter & 1) != 0,
                                     PwmLine(t)};
  Sample sample = 0;
  for (int k = 0; k < kChannelCount; ++k)
    if (lines[k]) sample = static_cast<Sample>(sample | ChannelMask(k));
  return sample;
}

}  // namespace kvx::sim
