/*
 * Delivers SIGINT and SIGTERM to onSignal through a self-pipe. The handler only writes the signal
 * number as one byte into the pipe, and a QSocketNotifier on the read end runs in the event loop,
 * reads the bytes and calls onSignal. The constructor stores the pipe's write end for the handler
 * before installing it, and the destructor restores the earlier handlers before clearing it.
 */
#include "cli/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace kvx::cli {

namespace {

// The write end of the pipe the handler reports through; one StopSignals at a time.
std::atomic<int> signalPipe{-1};

extern "C" void ReportSignal(int signalNumber) {
  // errno is saved because write can change it in the middle of the code the signal interrupted.
  const int savedErrno = errno;
  const auto byte = static_cast<std::uint8_t>(signalNumber);
  // The pipe is non-blocking, so when it is full the byte is dropped instead of blocking inside
  // the handler.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe.load(), &byte, 1);
  errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int)> onSignal) : onSignal_(std::move(onSignal)) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  read_.Reset(ends[0]);
  write_.Reset(ends[1]);
  signalPipe.store(write_.Get());
  notifier_ = std::make_unique<QSocketNotifier>(read_.Get(), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    std::uint8_t byte = 0;
    while (::read(read_.Get(), &byte, 1) == 1) onSignal_(byte);
  });
  struct sigaction action {};
  action.sa_handler = ReportSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes system calls that the signal interrupts resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, &previousInterrupt_);
  ::sigaction(SIGTERM, &action, &previousTerminate_);
}

StopSignals::~StopSignals() {
  ::sigaction(SIGINT, &previousInterrupt_, nullptr);
  ::sigaction(SIGTERM, &previousTerminate_, nullptr);
  signalPipe.store(-1);
}

}  // namespace kvx::cli
