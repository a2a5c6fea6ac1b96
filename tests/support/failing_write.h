#pragma once
// A write call for the capture-file writer that fails part way for real.
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/file_io.h"

namespace kvx::testing {

// write(2) that really writes up to `budget` bytes in all and then fails with `error`.
inline WriteCall FailingAfter(std::size_t budget, int error) {
  return [budget, error](int fd, const void* data, std::size_t size) mutable -> ssize_t {
    if (budget == 0) {
      errno = error;
      return -1;
    }
    const ssize_t n = ::write(fd, data, std::min(size, budget));
    if (n > 0) budget -= static_cast<std::size_t>(n);
    return n;
  };
}

}  // namespace kvx::testing
