/*
 * Runs the read and write calls of a save until every byte has gone through, repeating a call that
 * a signal cut short. A call that moves no bytes fails with EIO, so callers always see errno from
 * the step that failed.
 */
#include "files/file_calls.h"

#include <cerrno>

namespace kvx {

bool WriteFully(int fd, std::span<const std::uint8_t> bytes, const WriteCall& write) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {  // no progress and no reason: it would otherwise loop for ever
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAt(int fd, std::uint8_t* data, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    // pread leaves the descriptor's own offset alone, so each retry starts at `offset` plus the
    // bytes already read.
    const ssize_t n = ::pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace kvx
