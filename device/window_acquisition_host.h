#pragma once
// The main window as the acquisition's host: its timer, buttons, panels, progress bar,
// samples and error boxes.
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

 private:
  TSDIAppForm& form_;
};

}  // namespace kvx
