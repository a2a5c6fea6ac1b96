#pragma once
// An AcquisitionHost that keeps what the acquisition tells it (timer, running state, panels,
// progress, samples, boxes) and notes every call in a journal it may share with ScriptedLink.
// The progress bar's maximum is the committed buffer size, as in the main window.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "device/acquisition_host.h"
#include "support/scripted_link.h"

namespace kvx::testing {

class RecordingHost : public AcquisitionHost {
 public:
  explicit RecordingHost(Journal* journal = nullptr) : journal_(journal) {}

  CaptureSettings Pending;
  CaptureSettings Active;
  TriggerPattern Pattern;
  // Runs while an error box is open, in place of the user's nested event loop.
  std::function<void(std::string_view text)> WhileBoxOpen;
  // Runs after every timer change.
  std::function<void(bool enabled)> OnTimer;

  std::vector<std::string> Boxes;
  bool TimerEnabled = false;
  std::uint32_t TimerInterval = 0;
  bool Running = false;
  std::array<std::string, 10> Panels;
  std::uint32_t ProgressMaximum = 0;
  std::uint32_t Progress = 0;
  SampleBuffer Samples;
  int Completions = 0;
  int Commits = 0;

  void CommitSettings() override;
  CaptureSettings ActiveSettings() const override { return Active; }
  TriggerPattern CurrentTriggerPattern() const override { return Pattern; }
  void ShowError(std::string_view text) override;
  void SetTimer(bool enabled, std::uint32_t intervalMs) override;
  void SetRunning(bool running) override;
  void SetStatusText(int panel, std::string_view text) override;
  std::uint32_t SetProgress(std::uint32_t position) override;
  void ClearSamples() override;
  void AppendSamples(std::span<const Sample> samples) override;
  void CaptureComplete() override;

 protected:
  void Note(std::string entry) {
    if (journal_ != nullptr) journal_->push_back(std::move(entry));
  }
  // Lets a subclass see timer changes (a loop timer restarts its interval).
  virtual void TimerChanged() {}

 private:
  Journal* journal_;
};

}  // namespace kvx::testing
