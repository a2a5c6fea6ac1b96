#pragma once
// Saving bytes that come a piece at a time, with the rules of every save (see WriteCaptureFile).
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "files/file_io.h"

namespace kvx {

class NewFile;

// A save whose bytes come a piece at a time and have no bound in size (korvex-cli's decode -o).
// They go straight into the new file that Finish puts in the target's place, as WriteCaptureFile
// puts it (or as CreateCaptureFile does, without `replace`), so that they are written once.
// Where the target is to be rewritten in place instead, they gather in a new file of their own
// in the temporary folder ($TMPDIR, else /tmp) and are copied into it at the end. Nothing is in
// place before Finish, and a save never finished leaves nothing behind.
class StreamedSave {
 public:
  // Decides where the save goes and makes its new file; see Error.
  StreamedSave(const std::string& path, bool replace);
  ~StreamedSave();
  StreamedSave(const StreamedSave&) = delete;
  StreamedSave& operator=(const StreamedSave&) = delete;

  // 0, or why the save cannot go on: the system's error number, taken at the call that failed
  // (EEXIST when the name is taken and `replace` was not given).
  int Error() const { return error_; }
  // Appends the bytes; false once a write has failed (see Error).
  bool Write(std::span<const std::uint8_t> bytes);
  // Puts the file in place; SIGINT and SIGTERM wait until it is (see StopSignalHold).
  FileCreateResult Finish();
  // The path of the new file while it has a name (a file system without unnamed files), for a
  // handler of stop signals to remove it; empty otherwise.
  std::string ScratchPath() const;

 private:
  struct State;
  NewFile* Target() const;

  bool replace_;
  std::unique_ptr<State> state_;
  std::string gatherFolder_;
  int error_ = 0;
  off_t written_ = 0;
};

}  // namespace kvx
