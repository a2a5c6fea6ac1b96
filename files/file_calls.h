#pragma once
// The system calls of a save, made whole: a descriptor that closes itself, and reads and writes
// that go on until everything is done.
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "files/file_io.h"

namespace kvx {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and reports the result: a delayed write error may show up only here.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// Writes all the bytes at the file's offset; false with errno set at the call that failed.
bool WriteFully(int fd, std::span<const std::uint8_t> bytes, const WriteCall& write);
// Reads `size` bytes from `offset`, wherever the file's offset is; false with errno set (EIO
// for a file that ends before them).
bool ReadAt(int fd, std::uint8_t* data, std::size_t size, off_t offset);

}  // namespace kvx
