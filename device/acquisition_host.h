#pragma once
// What the acquisition needs from the window that runs it (the main window, or a headless host
// such as the command-line tool). All calls come from the one thread that calls Acquisition.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "capture/samples.h"
#include "settings/capture_settings.h"
#include "settings/trigger_pattern.h"

namespace kvx {

// The status panels the acquisition writes.
inline constexpr int kTransferStatusPanel = 7;  // elapsed seconds, "CRC checking..."
inline constexpr int kBytesStatusPanel = 9;     // bytes read, "Stopped", "Error"

// The bytes-read panel after a transfer or a file load: "1024 Bytes read".
inline std::string BytesReadText(std::uint64_t bytes) {
  return std::to_string(bytes) + " Bytes read";
}

class AcquisitionHost {
 public:
  virtual ~AcquisitionHost() = default;

  // GO's first step: the pending settings become the active ones and the summary line shows them.
  virtual void CommitSettings() = 0;
  virtual CaptureSettings ActiveSettings() const = 0;
  // The trigger levels and edge channel as the channel buttons hold them now.
  virtual TriggerPattern CurrentTriggerPattern() const = 0;

  // A modal error box with an OK button. It may run a nested event loop, so ticks, GO and STOP
  // can arrive before it returns.
  virtual void ShowError(std::string_view text) = 0;

  // Timer1: sets its interval and whether it runs. Enabling (re)starts the interval from now,
  // so the next tick comes one full interval later.
  virtual void SetTimer(bool enabled, std::uint32_t intervalMs) = 0;

  // Running: Settings and GO (tool buttons and menu items) disabled, STOP enabled; not running:
  // the reverse.
  virtual void SetRunning(bool running) = 0;

  virtual void SetStatusText(int panel, std::string_view text) = 0;

  // Moves the progress bar and returns the position it shows, which never exceeds its maximum.
  virtual std::uint32_t SetProgress(std::uint32_t position) = 0;

  virtual void ClearSamples() = 0;
  virtual void AppendSamples(std::span<const Sample> samples) = 0;

  // The samples are complete and their checksum matched: build the traces, install the capture
  // and repaint.
  virtual void CaptureComplete() = 0;
};

}  // namespace kvx
