#pragma once
// The four settings of an acquisition. The main window keeps two copies: the pending one that
// the Settings dialog edits and the active one that belongs to the capture on screen.
#include <cstdint>
#include <optional>
#include <string>

namespace kvx {

enum TriggerModeCode : std::uint8_t { AutoCmp = 0, AutoEdge = 1, Manual = 2 };

struct CaptureSettings {
  std::uint8_t FrequencyIndex = 0;  // 0 = 2 MHz, 1 = 200 kHz, 2 = 20 kHz, 3 = 2 kHz
  std::uint32_t BufferSize = 1024;  // samples per capture: 1024 .. 32768
  std::uint8_t TriggerMode = AutoCmp;
  std::string PortName = "COM1";
  friend bool operator==(const CaptureSettings&, const CaptureSettings&) = default;
};

inline constexpr int kFrequencyCount = 4;
inline constexpr const char* kFrequencyNames[kFrequencyCount] = {"2MHz", "200kHz", "20kHz", "2kHz"};
// The time between two samples at each frequency, in nanoseconds.
inline constexpr std::uint32_t kSamplePeriodsNs[kFrequencyCount] = {500, 5000, 50000, 500000};
inline constexpr int kBufferSizeCount = 6;
inline constexpr std::uint32_t kBufferSizes[kBufferSizeCount] = {1024, 2048,  4096,
                                                                 8192, 16384, 32768};
inline constexpr int kTriggerModeCount = 3;
inline constexpr const char* kTriggerModeNames[kTriggerModeCount] = {"Auto CMP", "Auto EDGE",
                                                                     "Manual"};
inline constexpr int kPortCount = 4;
inline constexpr const char* kPortNames[kPortCount] = {"COM1", "COM2", "COM3", "COM4"};

// The sampling period of a frequency index in nanoseconds; nullopt for an index outside 0..3
// (possible only from a capture file), which gives no time base.
constexpr std::optional<std::uint32_t> SamplePeriodNs(std::uint32_t frequencyIndex) {
  if (frequencyIndex >= kFrequencyCount) return std::nullopt;
  return kSamplePeriodsNs[frequencyIndex];
}

// The sample rate of a frequency index (2 MHz .. 2 kHz); nullopt where it has no time base.
constexpr std::optional<std::uint64_t> SampleRateHz(std::uint32_t frequencyIndex) {
  const std::optional<std::uint32_t> period = SamplePeriodNs(frequencyIndex);
  if (!period) return std::nullopt;
  return std::uint64_t{1'000'000'000} / *period;
}

// The settings summary line of the tool bar, for example
// " Settings: 2MHz, 1024 samples, Auto CMP, COM1 ". Values outside the lists (possible only
// from a capture file) leave their part out.
std::string SettingsSummary(const CaptureSettings& settings);

}  // namespace kvx
