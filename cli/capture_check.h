#pragma once
// Reading a capture file for the commands that inspect or convert one, and the verdict on it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/capture_image.h"

namespace kvx::cli {

enum class FileVerdict {
  Sound,
  NotSound,    // a whole header and check byte, but the check byte does not match
  TooShort,    // fewer bytes than a header and a check byte
  TooLarge,    // over the size limit of a capture file; not read
  Unreadable,  // cannot be opened or read (a folder, a device, no permission): see Error()
  Missing,     // no such file
};

class CheckedFile {
 public:
  static CheckedFile Read(const std::string& path);

  const std::string& Path() const { return path_; }
  FileVerdict Verdict() const { return verdict_; }
  // The bytes read; empty for a file that could not be read or was too large.
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  // The fields of a sound file (its Samples view into Bytes()); Sound is false otherwise.
  ParsedCapture Parsed() const { return ParseCaptureImage(bytes_); }
  // The file could be read (sound or not): it exists as a file.
  bool WasRead() const;
  // Why an Unreadable file could not be read: the system's error number.
  int Error() const { return error_; }

 private:
  std::string path_;
  FileVerdict verdict_ = FileVerdict::Unreadable;
  std::vector<std::uint8_t> bytes_;
  int error_ = 0;
};

// What is wrong with a file, for a message after its name: "not sound (its check byte does not
// match)", "too short (10 bytes; a capture file has at least 14)", "unreadable (Permission
// denied)", with the system's reason... Empty for a sound file.
std::string ProblemText(const CheckedFile& file);
// The same after the file's path, as every command's error line says it: "run.kvx: missing (no
// such file)".
std::string FileProblemText(const CheckedFile& file);

}  // namespace kvx::cli
