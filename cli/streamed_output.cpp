#include "cli/streamed_output.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/command_line.h"
#include "cli/output_file.h"

namespace kvx::cli {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The permissions a plain create gives: 0666 less the umask, which can only be read by setting it.
mode_t CreatedMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The new file's name while it is being written, for the signal handler: an interrupted command
// (Ctrl+C while a decoder reports without end) leaves no half file behind. One output at a time.
char pendingName[4096];
struct sigaction previousInterrupt, previousTerminate;

void RemovePendingAndDie(int signalNumber) {
  if (pendingName[0] != '\0') ::unlink(pendingName);
  ::signal(signalNumber, SIG_DFL);
  ::raise(signalNumber);
}

void WatchSignals(const std::string& name) {
  if (name.size() >= sizeof pendingName) return;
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

StreamedOutput::~StreamedOutput() { Discard(); }

void StreamedOutput::Discard() {
  if (temporary_.empty()) return;
  UnwatchSignals();
  ::close(fd_);
  ::unlink(temporary_.c_str());
  temporary_.clear();
  fd_ = -1;
}

bool StreamedOutput::Open() {
  if (path_.empty()) return true;
  std::string name = FolderOf(path_) + "/.korvex-XXXXXX";
  // No interruption between the file's making and its handler's knowing it.
  sigset_t interrupts, previous;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
  fd_ = ::mkstemp(name.data());
  if (fd_ >= 0) WatchSignals(name);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (fd_ < 0 || ::fchmod(fd_, CreatedMode()) != 0) {
    if (fd_ >= 0) {
      UnwatchSignals();
      ::close(fd_);
      ::unlink(name.c_str());
    }
    Fail(command_, QStringLiteral("cannot write %1").arg(QString::fromStdString(path_)));
    return false;
  }
  temporary_ = std::move(name);
  return true;
}

bool StreamedOutput::Drain() {
  std::size_t done = 0;
  while (done < buffer_.size() && !failed_) {
    const ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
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
  if (path_.empty()) {
    if (failed_) return Fail(command_, QStringLiteral("cannot write to standard output"));
    return kExitOk;
  }
  const QString path = QString::fromStdString(path_);
  if (failed_ || ::fsync(fd_) != 0) {
    Discard();
    return Fail(command_, QStringLiteral("cannot write %1").arg(path));
  }
  if (force_) {
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
      Discard();
      return Fail(command_, QStringLiteral("cannot write %1").arg(path));
    }
  } else if (::link(temporary_.c_str(), path_.c_str()) != 0) {
    const int error = errno;
    Discard();
    if (error == EEXIST) return UsageError(command_, QString::fromStdString(ExistsText(path_)));
    return Fail(command_, QStringLiteral("cannot write %1").arg(path));
  } else {
    ::unlink(temporary_.c_str());
  }
  UnwatchSignals();
  ::close(fd_);
  fd_ = -1;
  temporary_.clear();
  // The new name is made to last as far as the folder can be flushed.
  const int folder = ::open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return kExitOk;
}

}  // namespace kvx::cli
