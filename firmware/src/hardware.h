#pragma once
// Bringing up the chip: the 12 MHz crystal as the system clock, the serial line on UART0 and the
// sampler on PIO0 with DMA channel 0.
#include <stddef.h>
#include <stdint.h>

#include "sampler_program.h"

namespace kvx::pico {

inline constexpr uint32_t kSystemClockHz = 12'000'000;
inline constexpr uint32_t kLineBitsPerSecond = 38'400;

// Runs clk_ref and clk_sys from the crystal and clk_peri from clk_sys, and starts the timer.
void StartCrystalClock();
// The timer's count of microseconds since start-up; it wraps after 71 minutes.
uint32_t Microseconds();
// UART0 at 38400 bit/s, 8N1, TX on GPIO0 and RX on GPIO1; the channel pads as inputs.
void StartSerialAndPins();

// The next byte the client sent, if one came whole: bytes with a framing, parity, break or
// overrun error are dropped, never taken for commands.
bool SerialReceive(uint8_t& byte);
bool SerialHasRoom();
void SerialWriteByte(uint8_t byte);

// Starts the capture of `samples` bytes into `buffer` (word-aligned): loads the program, points
// DMA at the buffer and lets the state machine run.
void StartSampler(const SamplerProgram& program, uint32_t clockDivider, uint32_t pattern,
                  uint8_t* buffer, uint32_t samples);
// The DMA channel has written the whole buffer.
bool SamplerFinished();
// Stops the state machine and the DMA channel, whether or not the capture is complete.
void StopSampler();

}  // namespace kvx::pico
