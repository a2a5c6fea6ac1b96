#pragma once
// SIGINT and SIGTERM as events of the Qt event loop, so that an interrupted command can end what
// it is doing cleanly (tell the device to quit, close the port, leave no file) instead of dying
// on the spot. While an instance lives the signals call `onSignal` from the event loop, never
// from the signal handler itself; the previous handling comes back when it goes.
#include <signal.h>

#include <QSocketNotifier>

#include <functional>
#include <memory>

#include "platform/unique_fd.h"

namespace kvx::cli {

class StopSignals {
 public:
  // Throws std::system_error when the signals cannot be caught.
  explicit StopSignals(std::function<void(int signalNumber)> onSignal);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  std::function<void(int)> onSignal_;
  UniqueFd read_;
  UniqueFd write_;
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previousInterrupt_ {};
  struct sigaction previousTerminate_ {};
};

}  // namespace kvx::cli
