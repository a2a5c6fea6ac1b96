#pragma once
// Rewriting an existing file through its own name, for a save that cannot replace it with a new
// file (see WriteCaptureFile): it stays the same file, with all its names and all it carries.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "files/file_io.h"

namespace kvx {

// The new bytes: in memory, or the first Size bytes of a file written before, read a piece at a
// time so that an output of any size costs little memory.
struct ByteSource {
  std::span<const std::uint8_t> Bytes;
  int Fd = -1;
  off_t Size = 0;

  static ByteSource Of(std::span<const std::uint8_t> bytes) {
    return {bytes, -1, static_cast<off_t>(bytes.size())};
  }
  static ByteSource OfFile(int fd, off_t size) { return {{}, fd, size}; }
};

// How long a rewrite waits for another writer of the file to finish before it gives up.
inline constexpr std::chrono::seconds kLockPatience{10};

// Rewrites the regular file `name` in the open folder `folder` (a link there is refused).
//
// Writers are taken one at a time: an open-file-description lock on the whole file is waited
// for, up to kLockPatience (EWOULDBLOCK after it), so that two saves never mix the file: it holds
// one writer's whole output. A stop signal that comes while waiting ends the wait (EINTR), since
// nothing is written yet. A file system without such locks is written without.
//
// The room for the new bytes is reserved before anything is overwritten without growing the
// file (FALLOC_FL_KEEP_SIZE, where the file system has it), so that a full disk leaves the file
// as it was and a crash in the middle never shows zeros that were never written. The old bytes
// (up to 32 MiB) go back if the write fails, and the file is cut to its new length last.
FileWriteResult WriteInPlace(int folder, const std::string& name, const ByteSource& source,
                             const WriteCall& write);

}  // namespace kvx
