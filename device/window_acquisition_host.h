#pragma once
// The main window as the acquisition's host: its timer, buttons, panels, progress bar,
// samples and error boxes.
//
// The acquisition's samples are kept here, apart from the window's SampleBuffer, and mirrored
// into it only while SampleBuffer still belongs to the acquisition. A capture file opened while
// the acquisition runs takes SampleBuffer over: from then on the window shows and saves the
// file, untouched by the blocks that still arrive, and only a capture whose checksum matched
// replaces it, with the settings it was acquired with.
#include "capture/samples.h"
#include "device/acquisition_host.h"

namespace kvx {

class TSDIAppForm;

class WindowAcquisitionHost final : public AcquisitionHost {
 public:
  explicit WindowAcquisitionHost(TSDIAppForm& form) : form_(form) {}

  void CommitSettings() override;
  CaptureSettings ActiveSettings() const override;
  TriggerPattern CurrentTriggerPattern() const override;
  void ShowError(std::string_view text) override;
  void SetTimer(bool enabled, std::uint32_t intervalMs) override;
  void SetRunning(bool running) override;
  void SetStatusText(int panel, std::string_view text) override;
  std::uint32_t SetProgress(std::uint32_t position) override;
  void ClearSamples() override;
  void AppendSamples(std::span<const Sample> samples) override;
  void CaptureComplete() override;

  // A capture file has been loaded into the window while the acquisition runs.
  void ReleaseWindowSamples() { mirrorsWindow_ = false; }

 private:
  TSDIAppForm& form_;
  SampleBuffer samples_;       // the running acquisition's samples, in the stored bit order
  bool mirrorsWindow_ = true;  // SampleBuffer still belongs to the acquisition
  CaptureSettings committed_;  // what GO committed: the settings of the capture acquired
};

}  // namespace kvx
