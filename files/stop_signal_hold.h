#pragma once
// Keeps SIGINT and SIGTERM from ending the process in the middle of writing a file, where they
// would leave a temporary file behind or a file half rewritten in place. While a hold lives, the
// signals are only noted; when the last hold goes, the previous handling comes back and a noted
// signal is raised again, so that it ends the process (or reaches its handler) once the file is
// whole. The signal handling is process-wide, so holds are taken one thread at a time.
#include <signal.h>

#include <mutex>

namespace kvx {

class StopSignalHold {
 public:
  StopSignalHold();
  ~StopSignalHold();
  StopSignalHold(const StopSignalHold&) = delete;
  StopSignalHold& operator=(const StopSignalHold&) = delete;

  // Whether a stop signal has come while held: work that has not begun writing yet (a wait for
  // another writer) may give up at once and let it take effect.
  static bool Noted();

 private:
  std::unique_lock<std::recursive_mutex> lock_;
};

}  // namespace kvx
