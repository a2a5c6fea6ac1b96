#pragma once
// Bringing up the chip: the clocks from the 12 MHz crystal, the timer, the channel pins and the
// sampler on PIO0 with DMA channel 0.
#include <stddef.h>
#include <stdint.h>

#include "sampler_program.h"

namespace kvx::pico {

inline constexpr uint32_t kCrystalHz = 12'000'000;
// clk_sys runs at the USB controller's 48 MHz: the controller is made for a clk_sys no slower
// than its own clock.
inline constexpr uint32_t kSystemClockHz = 48'000'000;

// Runs clk_ref from the crystal, clk_sys, clk_usb and clk_peri at 48 MHz from the USB PLL, and
// starts the timer.
void StartClocks();
// The timer's count of microseconds since start-up; it wraps after 71 minutes.
uint32_t Microseconds();
// Takes the blocks (bits of RESET) out of reset and waits until they are.
void ReleaseFromReset(uint32_t blocks);

// The channel pads GPIO2..GPIO9 as inputs of PIO0.
void StartChannelPins();

// Starts the capture of `samples` bytes into `buffer` (word-aligned): loads the program, points
// DMA at the buffer and lets the state machine run.
void StartSampler(const SamplerProgram& program, uint32_t clockDivider, uint32_t pattern,
                  uint8_t* buffer, uint32_t samples);
// The DMA channel has written the whole buffer.
bool SamplerFinished();
// Stops the state machine and the DMA channel, whether or not the capture is complete.
void StopSampler();

}  // namespace kvx::pico
