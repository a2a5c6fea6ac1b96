#include "cli/streamed_output.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <span>

#include "cli/command_line.h"
#include "cli/output_file.h"

namespace kvx::cli {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

// The new file's name while it has one (a file system without unnamed files), for the signal
// handler: an interrupted command (Ctrl+C while a decoder reports without end) leaves no half
// file behind. One output at a time.
char pendingName[4096];
struct sigaction previousInterrupt, previousTerminate;

void RemovePendingAndDie(int signalNumber) {
  if (pendingName[0] != '\0') ::unlink(pendingName);
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

void WatchSignals(const std::string& name) {
  if (name.empty() || name.size() >= sizeof pendingName) return;
  std::memcpy(pendingName, name.c_str(), name.size() + 1);
  struct sigaction action {};
  action.sa_handler = RemovePendingAndDie;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &previousInterrupt);
  ::sigaction(SIGTERM, &action, &previousTerminate);
}

void UnwatchSignals() {
  if (pendingName[0] == '\0') return;
  ::sigaction(SIGINT, &previousInterrupt, nullptr);
  ::sigaction(SIGTERM, &previousTerminate, nullptr);
  pendingName[0] = '\0';
}

}  // namespace

StreamedOutput::StreamedOutput(QString command, std::string path, bool force)
    : command_(std::move(command)), path_(std::move(path)), force_(force) {
  buffer_.reserve(kBufferBytes);
}

StreamedOutput::~StreamedOutput() {
  save_.reset();  // removes a named new file that never got into place
  UnwatchSignals();
}

bool StreamedOutput::Open() {
  if (path_.empty()) return true;
  // No interruption between the file's making and its handler's knowing it.
  sigset_t interrupts, previous;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
  save_.emplace(path_, force_);
  WatchSignals(save_->ScratchPath());
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  const int error = save_->Error();
  if (error == 0) return true;
  ReportSave(
      command_, path_,
      {error == EEXIST && !force_ ? FileCreateStatus::Exists : FileCreateStatus::Failed, error});
  return false;
}

bool StreamedOutput::Drain() {
  if (save_) {
    failed_ =
        failed_ || !save_->Write(std::span(reinterpret_cast<const std::uint8_t*>(buffer_.data()),
                                           buffer_.size()));
    buffer_.clear();
    return !failed_;
  }
  std::size_t done = 0;
  while (done < buffer_.size() && !failed_) {
    const ssize_t written = ::write(STDOUT_FILENO, buffer_.data() + done, buffer_.size() - done);
    if (written > 0)
      done += static_cast<std::size_t>(written);
    else if (written < 0 && errno != EINTR)
      failed_ = true;
  }
  buffer_.clear();
  return !failed_;
}

bool StreamedOutput::Write(std::string_view text) {
  if (failed_) return false;
  buffer_ += text;
  return buffer_.size() < kBufferBytes || Drain();
}

int StreamedOutput::Finish() {
  Drain();
  if (!save_) {
    if (failed_) return Fail(command_, QStringLiteral("cannot write to standard output"));
    return kExitOk;
  }
  const FileCreateResult saved = save_->Finish();
  UnwatchSignals();
  return ReportSave(command_, path_, saved);
}

}  // namespace kvx::cli
