#pragma once
// Output written as it is made, so that a command whose output has no bound in size (decode)
// keeps little of it in memory: to standard output, or to a new file beside OUT that is put in
// place whole once everything is written — renamed over OUT with --force, otherwise linked into
// place, which never replaces a file that appeared meanwhile. An output never finished leaves
// no file behind.
#include <QString>

#include <string>
#include <string_view>

namespace kvx::cli {

class StreamedOutput {
 public:
  // Standard output when `path` is empty.
  StreamedOutput(QString command, std::string path, bool force);
  ~StreamedOutput();
  StreamedOutput(const StreamedOutput&) = delete;
  StreamedOutput& operator=(const StreamedOutput&) = delete;

  // Makes the new file beside OUT (nothing for standard output). Prints one line and returns
  // false when it cannot.
  bool Open();
  // Buffered; false once a write has failed (the failure is reported by Finish).
  bool Write(std::string_view text);
  // Writes what is buffered and puts the file in place. Prints one line and returns the exit
  // status when that fails; kExitOk otherwise.
  int Finish();

 private:
  bool Drain();
  void Discard();

  QString command_;
  std::string path_;
  bool force_;
  std::string temporary_;  // the new file, until it is in place
  int fd_ = 1;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace kvx::cli
