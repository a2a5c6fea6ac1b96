#include "cli/capture_host.h"

#include <QString>

#include <algorithm>

#include "cli/command_line.h"
#include "device/protocol.h"

namespace kvx::cli {

CaptureHost::CaptureHost(QString command, CaptureSettings pending, TriggerPattern pattern,
                         CaptureProgress& progress, std::function<void()> tick,
                         std::function<void()> ended)
    : command_(std::move(command)),
      pending_(std::move(pending)),
      pattern_(pattern),
      progress_(progress),
      ended_(std::move(ended)) {
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, std::move(tick));
}

void CaptureHost::ShowError(std::string_view text) {
  progress_.EndLine();
  QString line = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (text == kPortOpeningErrorText && explainPortOpening_)
    line = explainPortOpening_();
  else if (!port_.isEmpty())
    line += QStringLiteral(", on ") + port_;
  PrintError(command_, line);
  if (!error_) error_ = std::string(text);
  // Where the window's box would let the acquisition go on (a short block), the command stops:
  // a capture that needed a box is not one to save.
  ended_();
}

void CaptureHost::SetTimer(bool enabled, std::uint32_t intervalMs) {
  timer_.setInterval(static_cast<int>(intervalMs));
  if (enabled)
    timer_.start();  // restarts a running timer: the next tick is one full interval away
  else
    timer_.stop();
}

void CaptureHost::SetRunning(bool running) {
  if (!running) ended_();
}

std::uint32_t CaptureHost::SetProgress(std::uint32_t position) {
  // The window's progress bar stops at its maximum, the buffer size.
  return std::min(position, active_.BufferSize);
}

void CaptureHost::AppendSamples(std::span<const Sample> samples) {
  samples_.insert(samples_.end(), samples.begin(), samples.end());
  progress_.Samples(samples_.size(), active_.BufferSize);
}

}  // namespace kvx::cli
