#include "cli/streamed_output.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

#include "cli/command_line.h"
#include "cli/output_file.h"
#include "files/write_target.h"

namespace kvx::cli {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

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
  // The output is gathered in a file of its own and saved whole at the end as every other output
  // is saved (keeping what an existing file is). It is made beside the file it will become, or,
  // where that folder takes no new file, in the temporary folder.
  const WriteTarget target = ResolveWriteTarget(path_);
  const char* temporaryFolder = std::getenv("TMPDIR");
  const std::string folders[] = {
      SplitPath(target.Error == 0 ? target.Path : path_).first,
      std::string(temporaryFolder && *temporaryFolder ? temporaryFolder : "/tmp") + "/"};
  int error = 0;
  for (const std::string& folder : folders) {
    std::string name = folder + ".korvex-XXXXXX";
    // No interruption between the file's making and its handler's knowing it.
    sigset_t interrupts, previous;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    ::pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
    fd_ = ::mkstemp(name.data());  // readable by us alone until it is saved
    error = errno;
    if (fd_ >= 0) WatchSignals(name);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (fd_ >= 0) {
      temporary_ = std::move(name);
      return true;
    }
  }
  Fail(command_, CannotWriteText(path_, error));
  return false;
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
  struct stat gathered {};
  if (failed_ || ::fstat(fd_, &gathered) != 0) {
    const int error = errno;
    Discard();
    return Fail(command_, CannotWriteText(path_, error ? error : EIO));
  }
  const auto size = static_cast<std::size_t>(gathered.st_size);
  void* mapped = nullptr;
  if (size > 0) {
    mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (mapped == MAP_FAILED) {
      const int error = errno;
      Discard();
      return Fail(command_, CannotWriteText(path_, error));
    }
  }
  const int status = WriteOutputFile(
      command_, path_, std::span(static_cast<const std::uint8_t*>(mapped), size), force_);
  if (mapped) ::munmap(mapped, size);
  Discard();
  return status;
}

}  // namespace kvx::cli
