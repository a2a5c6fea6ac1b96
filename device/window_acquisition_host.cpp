#include "device/window_acquisition_host.h"

#include <QAction>
#include <QTimer>

#include "app/sdimain.h"
#include "platform/paint_box.h"
#include "platform/status_bar.h"
#include "platform/ui_services.h"

namespace kvx {

namespace {
QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

void WindowAcquisitionHost::CommitSettings() {
  form_.CommitSettings();
  committed_ = form_.ActiveSettings;
  // The bar measures this acquisition. Settings and Open keep its maximum at the pending buffer
  // size, except for a file opened during the previous acquisition, which left the bar to it.
  form_.ProgressBar->SetMaximum(static_cast<int>(committed_.BufferSize));
}

CaptureSettings WindowAcquisitionHost::ActiveSettings() const { return form_.ActiveSettings; }

TriggerPattern WindowAcquisitionHost::CurrentTriggerPattern() const {
  return TriggerPattern{form_.TriggerLevels, form_.EdgeChannel};
}

void WindowAcquisitionHost::ShowError(std::string_view text) {
  form_.Ui().MessageDlg(MessageKind::Error, ToQString(text), mbOK);
}

void WindowAcquisitionHost::SetTimer(bool enabled, std::uint32_t intervalMs) {
  if (!enabled) {
    form_.Timer1->stop();
    form_.Timer1->setInterval(static_cast<int>(intervalMs));
    return;
  }
  form_.Timer1->setInterval(static_cast<int>(intervalMs));
  form_.Timer1->start();  // (re)starts the interval from now
}

void WindowAcquisitionHost::SetRunning(bool running) {
  if (running) mirrorsWindow_ = true;
  form_.ToolButton18->setEnabled(!running);
  form_.ToolButton19->setEnabled(!running);
  form_.ToolButton20->setEnabled(running);
  form_.Settings1->setEnabled(form_.ToolButton18->isEnabled());
  form_.GO1->setEnabled(form_.ToolButton19->isEnabled());
  form_.STOP1->setEnabled(form_.ToolButton20->isEnabled());
}

void WindowAcquisitionHost::SetStatusText(int panel, std::string_view text) {
  form_.StatusBar->SetPanelText(panel, ToQString(text));
}

std::uint32_t WindowAcquisitionHost::SetProgress(std::uint32_t position) {
  form_.ProgressBar->SetPosition(static_cast<int>(std::min<std::uint32_t>(position, 1u << 30)));
  return static_cast<std::uint32_t>(form_.ProgressBar->Position());
}

void WindowAcquisitionHost::ClearSamples() {
  samples_.clear();
  if (mirrorsWindow_) form_.SampleBuffer.clear();
}

void WindowAcquisitionHost::AppendSamples(std::span<const Sample> samples) {
  samples_.insert(samples_.end(), samples.begin(), samples.end());
  if (mirrorsWindow_)
    form_.SampleBuffer.insert(form_.SampleBuffer.end(), samples.begin(), samples.end());
}

void WindowAcquisitionHost::CaptureComplete() {
  if (!mirrorsWindow_) {
    // The window shows a file opened meanwhile. The device's capture takes its place as if no
    // file had been opened: its own samples, and the settings that describe them (readouts,
    // summary, what Save writes). The pending settings and the trigger pattern stay as the file
    // set them: they are the user's choice for the next GO.
    form_.SampleBuffer = samples_;
    form_.ActiveSettings = committed_;
    form_.ShowSettingsSummary();
    form_.ProgressBar->SetMaximum(static_cast<int>(committed_.BufferSize));
    mirrorsWindow_ = true;
  }
  form_.BuildTraces();
  form_.InstallCapture();
  form_.PaintBox1->Repaint();
}

}  // namespace kvx
