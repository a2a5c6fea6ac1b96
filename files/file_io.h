#pragma once
// Reading and writing whole capture files (POSIX).
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "files/capture_image.h"

namespace kvx {

// The largest capture Open accepts: 32 times the device's largest capture. Nothing we write
// comes near it; it keeps a stray large file from being read whole into memory.
inline constexpr std::size_t kMaxCaptureSamples = 1048576;
inline constexpr std::size_t kMaxCaptureFileSize = kCaptureFileOverhead + kMaxCaptureSamples;

enum class FileReadStatus {
  Read,        // Bytes holds the whole file
  Missing,     // no file of that name (or a dangling link, or a path through a non-folder)
  TooLarge,    // larger than kMaxCaptureFileSize; refused from its size, nothing read
  Unreadable,  // cannot be opened or read: a folder, a pipe or device, no permission, a read
               // error, or fewer bytes than its size (it shrank while being read)
};

struct FileReadResult {
  FileReadStatus Status = FileReadStatus::Unreadable;
  std::vector<std::uint8_t> Bytes;  // only for Read
  // Why a file Missing or Unreadable could not be read: the system's error number (ENOENT,
  // EACCES, EISDIR, EIO ...; ENOTSUP for a pipe, device or socket, which is never read, as it is
  // never written).
  int Error = 0;
};

// Reads a whole regular file of at most kMaxCaptureFileSize bytes. Whether the file exists is
// decided by the one open call, so a file cannot vanish between a check and the open.
FileReadResult ReadCaptureFile(const std::string& path);

// What became of a save: 0 when the bytes are in the file under its name, otherwise the
// system's error number (ENOSPC, EACCES ...) for the caller to report.
struct FileWriteResult {
  int Error = 0;
  explicit operator bool() const { return Error == 0; }
};

// Saves `bytes` as the file at `path`, keeping what the file is: a symbolic link is followed and
// its target saved; an existing file keeps its mode, owner, group, ACL and extended attributes,
// and is never more readable than it was, even for a moment.
//
// Normally the bytes go to a new file beside the target (same folder, so that the rename cannot
// cross file systems), given the old file's owner, group, mode, ACL and attributes before a byte
// is written (a new name gets what a plain create gives: 0666 less the umask, and the folder's
// default ACL), flushed to disk, and renamed over the old one. Until the rename an existing file
// stays as it was. The new file is unnamed until it is whole where the file system allows it
// (O_TMPFILE), so that even a save that is killed leaves nothing behind; elsewhere it is named
// "NAME.XXXXXX", and removed after a failure.
//
// An existing regular file is rewritten in place instead where a new file would not be the same
// file: when it has other hard links, when the folder takes no new file from us, or when a new
// file could not carry what the old one is (its owner or group, or an ACL or attribute that we
// may not read or set). In place, writers wait for each other, the room for the new bytes is
// reserved first and the old bytes are put back if writing fails, so that a full disk costs
// nothing; the length is cut last (see WriteInPlace).
//
// SIGINT and SIGTERM wait until the file is whole (see StopSignalHold). The folder is flushed
// after a rename as far as it can be; one we may not read does not turn a save into a failure.
FileWriteResult WriteCaptureFile(const std::string& path, std::span<const std::uint8_t> bytes);

// What CreateCaptureFile did.
enum class FileCreateStatus {
  Created,  // the file is in place with all its bytes
  Exists,   // something of that name exists; it was left untouched and nothing was written
  Failed,   // nothing of that name was created
};

struct FileCreateResult {
  FileCreateStatus Status = FileCreateStatus::Failed;
  int Error = 0;  // the system's error number when Failed
};

// Like WriteCaptureFile, but never replaces anything (and never writes in place): the flushed
// new file is linked into place, which fails when a file of that name appears meanwhile, however
// late. On a file system without hard links the name is checked just before the rename instead.
FileCreateResult CreateCaptureFile(const std::string& path, std::span<const std::uint8_t> bytes);

// The same with the low-level write call supplied, so that tests can make writes fail part way
// for real. It behaves as write(2): returns the count written or -1 with errno set.
using WriteCall = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
FileWriteResult WriteCaptureFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                 const WriteCall& write);

// write(2) itself: the write call of the plain WriteCaptureFile.
ssize_t SystemWrite(int fd, const void* data, std::size_t size);

}  // namespace kvx
