#pragma once
// Output written as it is made, so that a command whose output has no bound in size (decode)
// keeps little of it in memory: to standard output, or into the new file that is saved as OUT
// once everything is written (see StreamedSave), as every other output is saved: whole, never
// over an existing file without --force, keeping what an existing file is. An output never
// finished leaves no file behind.
#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "files/streamed_save.h"

namespace kvx::cli {

class StreamedOutput {
 public:
  // Standard output when `path` is empty.
  StreamedOutput(QString command, std::string path, bool force);
  ~StreamedOutput();
  StreamedOutput(const StreamedOutput&) = delete;
  StreamedOutput& operator=(const StreamedOutput&) = delete;

  // Makes the new file for OUT (nothing for standard output). Prints one line and returns
  // false when it cannot.
  bool Open();
  // Buffered; false once a write has failed (the failure is reported by Finish).
  bool Write(std::string_view text);
  // Writes what is buffered and puts the file in place. Prints one line and returns the exit
  // status when that fails; kExitOk otherwise.
  int Finish();

 private:
  bool Drain();

  QString command_;
  std::string path_;
  bool force_;
  std::optional<StreamedSave> save_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace kvx::cli
