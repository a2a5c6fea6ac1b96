#pragma once
// The acquisition's host on the command line, standing where the main window stands: Timer1 is
// a precise QTimer of the event loop, the settings are those of the command line (committed at
// GO as in the window), the trigger pattern is fixed, error boxes become lines on standard
// error, the progress bar and status panels a progress report, and the end of the acquisition,
// whatever ended it, is reported to `ended` (which ends the event loop).
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

#include "cli/capture_progress.h"
#include "device/acquisition_host.h"

namespace kvx::cli {

class CaptureHost final : public AcquisitionHost {
 public:
  // command: the name error lines are given.
  CaptureHost(QString command, CaptureSettings pending, TriggerPattern pattern,
              CaptureProgress& progress, std::function<void()> tick, std::function<void()> ended);

  // What to say instead of the window's "Port opening error.", and the port the device's own
  // errors are told on ("COM1 (/dev/ttyS0)").
  void ExplainPortOpening(std::function<QString()> explain) {
    explainPortOpening_ = std::move(explain);
  }
  void NamePort(QString port) { port_ = std::move(port); }

  void CommitSettings() override { active_ = pending_; }
  CaptureSettings ActiveSettings() const override { return active_; }
  TriggerPattern CurrentTriggerPattern() const override { return pattern_; }
  void ShowError(std::string_view text) override;
  void SetTimer(bool enabled, std::uint32_t intervalMs) override;
  void SetRunning(bool running) override;
  void SetStatusText(int, std::string_view) override {}
  std::uint32_t SetProgress(std::uint32_t position) override;
  void ClearSamples() override { samples_.clear(); }
  void AppendSamples(std::span<const Sample> samples) override;
  void CaptureComplete() override { complete_ = true; }

  // The samples arrived whole and their checksum matched.
  bool Complete() const { return complete_; }
  // The first error the acquisition reported, if any.
  const std::optional<std::string>& Error() const { return error_; }
  const SampleBuffer& Samples() const { return samples_; }

 private:
  QString command_;
  CaptureSettings pending_;
  CaptureSettings active_;
  TriggerPattern pattern_;
  CaptureProgress& progress_;
  std::function<void()> ended_;
  std::function<QString()> explainPortOpening_;
  QString port_;
  QTimer timer_;
  SampleBuffer samples_;
  bool complete_ = false;
  std::optional<std::string> error_;
};

}  // namespace kvx::cli
