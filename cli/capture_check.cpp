/*
 * Reads a capture file once and gives it one verdict, which ProblemText and FileProblemText turn
 * into the words after its name. The bytes are kept only when the file was read. The check byte is
 * looked at only once the file is long enough for a header and a check byte.
 */
#include "cli/capture_check.h"

#include <cstring>

#include "files/file_io.h"

namespace kvx::cli {

CheckedFile CheckedFile::Read(const std::string& path) {
  CheckedFile file;
  file.path_ = path;
  FileReadResult read = ReadCaptureFile(path);
  switch (read.Status) {
    // Only an Unreadable file keeps the system's error number.
    case FileReadStatus::Missing: file.verdict_ = FileVerdict::Missing; return file;
    case FileReadStatus::TooLarge: file.verdict_ = FileVerdict::TooLarge; return file;
    case FileReadStatus::Unreadable:
      file.verdict_ = FileVerdict::Unreadable;
      file.error_ = read.Error;
      return file;
    case FileReadStatus::Read: break;
  }
  file.bytes_ = std::move(read.Bytes);
  // A file shorter than the overhead is TooShort and is never parsed: 10 bytes against an overhead
  // of 14 gives "too short (10 bytes; ...)".
  if (file.bytes_.size() < kCaptureFileOverhead)
    file.verdict_ = FileVerdict::TooShort;
  else
    file.verdict_ =
        ParseCaptureImage(file.bytes_).Sound ? FileVerdict::Sound : FileVerdict::NotSound;
  return file;
}

bool CheckedFile::WasRead() const {
  // TooShort counts as read, since the file exists and its bytes are kept.
  return verdict_ == FileVerdict::Sound || verdict_ == FileVerdict::NotSound ||
         verdict_ == FileVerdict::TooShort;
}

std::string ProblemText(const CheckedFile& file) {
  switch (file.Verdict()) {
    case FileVerdict::Sound: return {};
    case FileVerdict::NotSound: return "not sound (its check byte does not match)";
    case FileVerdict::TooShort: {
      const std::size_t size = file.Bytes().size();
      return "too short (" + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
             "; a capture file has at least " + std::to_string(kCaptureFileOverhead) + ")";
    }
    case FileVerdict::TooLarge:
      return "too large (over " + std::to_string(kMaxCaptureFileSize) + " bytes)";
    case FileVerdict::Unreadable:
      return "unreadable (" + std::string(std::strerror(file.Error())) + ")";
    case FileVerdict::Missing: break;
  }
  // Missing leaves the switch and ends here, and so would any value outside the enum.
  return "missing (no such file)";
}

std::string FileProblemText(const CheckedFile& file) {
  return file.Path() + ": " + ProblemText(file);
}

}  // namespace kvx::cli
