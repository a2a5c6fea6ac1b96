#include "files/in_place_write.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include "files/file_calls.h"
#include "files/stop_signal_hold.h"

namespace kvx {
namespace {

// The old bytes of a file rewritten in place are kept in memory up to this size, to be put back
// when the rewrite fails (a capture file is at most 1 MiB). A larger file keeps only the
// reservation made before its first byte is overwritten: a full disk still costs it nothing, and
// an output of any size costs little memory.
constexpr off_t kMaxKeptInPlace = off_t{32} << 20;

// A file written before is copied in pieces of this size.
constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

// Waits until no other writer holds the file, then holds it: a lock that goes with the open file
// description, and so with the process however it ends. Asked again and again rather than
// waited for in the kernel, so that a stop signal or a lock held for ever ends the wait.
int WaitForLock(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;  // from 0 for a length of 0: the whole file, however long it grows
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    // No such locks here (an old kernel, a network file system without them): written without.
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return 0;
    if (StopSignalHold::Noted()) return EINTR;
    if (std::chrono::steady_clock::now() >= deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

bool WriteSource(int fd, const ByteSource& source, const WriteCall& write) {
  if (source.Fd < 0) return WriteFully(fd, source.Bytes, write);
  std::vector<std::uint8_t> piece(
      static_cast<std::size_t>(std::min<off_t>(source.Size, static_cast<off_t>(kPieceBytes))));
  for (off_t done = 0; done < source.Size;) {
    const auto size = static_cast<std::size_t>(
        std::min<off_t>(source.Size - done, static_cast<off_t>(piece.size())));
    if (!ReadAt(source.Fd, piece.data(), size, done) ||
        !WriteFully(fd, std::span(piece.data(), size), write))
      return false;
    done += static_cast<off_t>(size);
  }
  return true;
}

// Puts the old bytes back after a failed rewrite, within the room the rewrite had reserved.
void PutBack(int fd, const std::vector<std::uint8_t>& old) {
  std::size_t done = 0;
  while (done < old.size()) {
    const ssize_t n = ::pwrite(fd, old.data() + done, old.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
  if (::ftruncate(fd, static_cast<off_t>(old.size())) == 0) ::fsync(fd);
}

}  // namespace

FileWriteResult WriteInPlace(int folder, const std::string& name, const ByteSource& source,
                             const WriteCall& write) {
  // O_NONBLOCK: a named pipe put there meanwhile is refused at once rather than waited for;
  // O_NOFOLLOW: so is a link.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  FileDescriptor file(::openat(folder, name.c_str(), O_RDWR | kFlags));
  // A file we may write but not read is rewritten all the same, only without the way back.
  if (!file.valid() && errno == EACCES)
    file.Reset(::openat(folder, name.c_str(), O_WRONLY | kFlags));
  if (!file.valid()) return {errno};
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return {errno};
  if (!S_ISREG(info.st_mode)) return {EINVAL};
  if (const int error = WaitForLock(file.get())) return {error};
  // What the writer before us left.
  if (::fstat(file.get(), &info) != 0) return {errno};

  std::vector<std::uint8_t> old;
  const bool readable = (::fcntl(file.get(), F_GETFL) & O_ACCMODE) == O_RDWR;
  const bool keep = readable && info.st_size <= kMaxKeptInPlace;
  if (keep) {
    old.resize(static_cast<std::size_t>(info.st_size));
    if (!ReadAt(file.get(), old.data(), old.size(), 0)) return {errno};
  }
  if (source.Size > 0 && ::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, source.Size) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS) {
    // Too little room: the file stays as it was, and what was reserved past its end is given
    // back (some file systems reserve part of the room before they give up).
    const int error = errno;
    if (::ftruncate(file.get(), info.st_size) == 0) ::fsync(file.get());
    return {error};
  }
  if (!WriteSource(file.get(), source, write) || ::ftruncate(file.get(), source.Size) != 0 ||
      ::fsync(file.get()) != 0) {
    const int error = errno;
    if (keep) PutBack(file.get(), old);
    return {error};
  }
  if (!file.Close()) return {errno};
  return {};
}

}  // namespace kvx
