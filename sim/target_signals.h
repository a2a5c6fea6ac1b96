#pragma once
// The circuit the simulated analyser is pointed at. It runs in frames: a pause with every line
// low, then a burst of activity: a UART sending text on channel 1, an SPI-like select/clock/data
// trio on channels 2 to 4, a three-bit counter on channels 5 to 7 and a PWM of changing duty on
// channel 8. The pause makes the default trigger (all channels low) occur in every frame, and
// each channel rises and falls within every burst, so an edge trigger on any channel in either
// direction fires within one frame.
//
// The UART is one a real receiver reads: 8N1 with a bit every kUartBitLength samples (250000
// baud at 2MHz, 25000 at 200kHz, 2500 at 20kHz, 250 at 2kHz), the line idle high for a bit
// before each start bit and every character complete within its burst, so that a capture that
// starts in a pause decodes from its first character on. The text runs on from burst to burst.
#include <cstdint>

#include "capture/samples.h"

namespace kvx::sim {

inline constexpr std::uint64_t kFrameLength = 2048;  // samples
inline constexpr std::uint64_t kPauseLength = 128;   // all lines low at the start of a frame

inline constexpr std::uint64_t kUartBitLength = 8;    // samples per UART bit
inline constexpr std::uint64_t kUartSlotLength = 96;  // an idle bit, one 8N1 character, an idle bit
inline constexpr const char* kUartText = "KORVEX 8CH LOGIC\r\n";
inline constexpr std::uint64_t kSpiSlotLength = 80;  // select high, eight clocks, select high
inline constexpr std::uint64_t kSpiClockLength = 8;  // samples per SPI clock period
inline constexpr std::uint64_t kCounterStep = 16;    // samples per counter step
inline constexpr std::uint64_t kPwmPeriod = 40;
inline constexpr std::uint64_t kPwmDutyRun = 320;  // samples before the duty cycle changes

// The target's lines at sample `index`, in the stored order (bit 7 = channel 1).
Sample TargetSample(std::uint64_t index);

}  // namespace kvx::sim
