#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "files/stop_signal_hold.h"
#include "files/write_target.h"

namespace kvx {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now and reports the result: a delayed write error may show up only here.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Removes the temporary file unless the save got as far as renaming it.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  TemporaryFile(TemporaryFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  std::string path_;
};

bool ReadFully(int fd, std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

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

// Creates "<name>.XXXXXX" beside the target with O_EXCL, with `mode` less the umask. Not
// mkstemp: it always creates 0600, while a new capture gets 0666 and lets the umask (and a
// folder's default ACL) decide, as for a plain create, without touching the process-wide umask.
int CreateTemporary(const std::string& folder, const std::string& name, mode_t mode,
                    std::string& tempPath) {
  constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr std::size_t kSuffixLength = 6;
  constexpr std::size_t kNameMax = 255;
  // A name near the file system's limit still gets a temporary name that fits.
  const std::string stem = name.substr(0, kNameMax - kSuffixLength - 1);
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = folder + stem + '.';
    for (std::size_t i = 0; i < kSuffixLength; ++i) candidate += kLetters[pick(random)];
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) {
      tempPath = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Makes a rename or link durable, as far as the folder lets us. The file is in place under its
// name whatever this finds: a folder we may not read, or a file system that cannot sync one,
// only leaves the new name less certain to survive a power cut.
void SyncFolder(const std::string& folder) {
  const FileDescriptor dir(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

// Writes the bytes to an open file from its start and flushes them to disk.
bool WriteAndFlush(FileDescriptor& file, std::span<const std::uint8_t> bytes,
                   const WriteCall& write) {
  return WriteFully(file.get(), bytes, write) && ::fsync(file.get()) == 0 && file.Close();
}

// Gives the new file the old one's owner, group and mode before a byte is written, so that the
// bytes are never readable by more people than could read the old file.
bool TakeOwnershipAndMode(int fd, const struct stat& old) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return false;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// What became of the new file that a save writes beside its target.
struct TemporaryWrite {
  std::optional<TemporaryFile> File;  // it holds the bytes, flushed and closed
  int Error = 0;
  // It could not be made a stand-in for the old file: the folder would not take a new file from
  // us, or it could not be given the old file's owner or group. The old file itself may still
  // be ours to write.
  bool Refused = false;
};

// Writes the bytes to a new file beside the target, made like `old` when there is one. On any
// failure nothing is left behind.
TemporaryWrite WriteTemporary(const std::string& folder, const std::string& name,
                              const struct stat* old, std::span<const std::uint8_t> bytes,
                              const WriteCall& write) {
  TemporaryWrite result;
  if (name.empty()) {
    result.Error = EISDIR;
    return result;
  }
  std::string tempPath;
  FileDescriptor file(CreateTemporary(folder, name, old != nullptr ? 0600 : 0666, tempPath));
  if (!file.valid()) {
    result.Error = errno;
    result.Refused = errno == EACCES || errno == EPERM;
    return result;
  }
  TemporaryFile temporary(tempPath);
  if (old != nullptr && !TakeOwnershipAndMode(file.get(), *old)) {
    result.Error = errno;
    result.Refused = true;
    return result;
  }
  if (!WriteAndFlush(file, bytes, write)) {
    result.Error = errno;
    return result;
  }
  result.File.emplace(std::move(temporary));
  return result;
}

// Reads the first `size` bytes of an open file, wherever its offset is.
bool ReadAt(int fd, std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The old bytes of a file rewritten in place are kept in memory up to this size, to be put back
// when the rewrite fails. Anything a save of ours replaces is far smaller.
constexpr off_t kMaxKeptInPlace = off_t{256} << 20;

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

// Rewrites an existing regular file through its own name, so that it stays the same file with
// all its names, owner, group and mode. The room for the new bytes is reserved before anything
// is overwritten (without cutting the file), the old bytes go back if the write fails, and the
// file is cut to its new length last. Nothing is created.
FileWriteResult WriteInPlace(const std::string& path, std::span<const std::uint8_t> bytes,
                             const WriteCall& write) {
  // O_NONBLOCK: a named pipe put there meanwhile is refused at once rather than waited for.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  FileDescriptor file(::open(path.c_str(), O_RDWR | kFlags));
  // A file we may write but not read is rewritten all the same, only without the way back.
  if (!file.valid() && errno == EACCES) file.Reset(::open(path.c_str(), O_WRONLY | kFlags));
  if (!file.valid()) return {errno};
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return {errno};
  if (!S_ISREG(info.st_mode)) return {EINVAL};

  std::vector<std::uint8_t> old;
  const bool readable = (::fcntl(file.get(), F_GETFL) & O_ACCMODE) == O_RDWR;
  const bool keep = readable && info.st_size <= kMaxKeptInPlace;
  if (keep) {
    old.resize(static_cast<std::size_t>(info.st_size));
    if (!ReadAt(file.get(), old.data(), old.size())) return {EIO};
  }
  if (!bytes.empty()) {
    const int reserved = ::posix_fallocate(file.get(), 0, static_cast<off_t>(bytes.size()));
    // A file system that cannot reserve room at all is written without; one that has too little
    // leaves the file as it was (some extend a file part way before they give up).
    if (reserved != 0 && reserved != EOPNOTSUPP) {
      if (::ftruncate(file.get(), info.st_size) == 0) ::fsync(file.get());
      return {reserved};
    }
  }
  if (!WriteFully(file.get(), bytes, write) ||
      ::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(file.get()) != 0) {
    const int error = errno;
    if (keep) PutBack(file.get(), old);
    return {error};
  }
  if (!file.Close()) return {errno};
  return {};
}

// Saves to the resolved target; the caller keeps the stop signals away meanwhile.
FileWriteResult SaveTo(const WriteTarget& target, std::span<const std::uint8_t> bytes,
                       const WriteCall& write) {
  if (target.Error != 0) return {target.Error};
  const bool exists = target.Exists;
  if (exists && S_ISDIR(target.Info.st_mode)) return {EISDIR};
  // A device, pipe or socket is neither replaced by a file nor written to.
  if (exists && !S_ISREG(target.Info.st_mode)) return {ENOTSUP};
  // Every name of a file with several must see the new bytes.
  if (exists && target.Info.st_nlink > 1) return WriteInPlace(target.Path, bytes, write);

  const auto [folder, name] = SplitPath(target.Path);
  TemporaryWrite temporary =
      WriteTemporary(folder, name, exists ? &target.Info : nullptr, bytes, write);
  if (!temporary.File) {
    // Only a stand-in that could not be made sends us to the old file itself: after any other
    // failure (a full disk, say) the old file is best left alone.
    if (temporary.Refused && exists) return WriteInPlace(target.Path, bytes, write);
    return {temporary.Error};
  }
  if (::rename(temporary.File->path().c_str(), target.Path.c_str()) != 0) return {errno};
  temporary.File->Keep();
  SyncFolder(folder);
  return {};
}

}  // namespace

FileReadResult ReadCaptureFile(const std::string& path) {
  FileReadResult result;
  // O_NONBLOCK: opening a named pipe must not wait for a writer; it is refused below.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) {
    result.Status = (errno == ENOENT || errno == ENOTDIR) ? FileReadStatus::Missing
                                                          : FileReadStatus::Unreadable;
    result.Error = errno;
    return result;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    result.Error = errno;
    return result;
  }
  if (!S_ISREG(info.st_mode)) {
    result.Error = S_ISDIR(info.st_mode) ? EISDIR : ENOTSUP;
    return result;
  }
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxCaptureFileSize) {
    result.Status = FileReadStatus::TooLarge;
    return result;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  std::vector<std::uint8_t> bytes(size);
  errno = 0;
  if (!ReadFully(file.get(), bytes.data(), size)) {
    // A file that ends before its size (it shrank meanwhile) gives no error of its own.
    result.Error = errno != 0 && errno != EINTR ? errno : EIO;
    return result;
  }
  result.Status = FileReadStatus::Read;
  result.Bytes = std::move(bytes);
  return result;
}

ssize_t SystemWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

FileWriteResult WriteCaptureFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  return WriteCaptureFile(path, bytes, SystemWrite);
}

FileWriteResult WriteCaptureFile(const std::string& path, std::span<const std::uint8_t> bytes,
                                 const WriteCall& write) {
  const StopSignalHold hold;
  return SaveTo(ResolveWriteTarget(path), bytes, write);
}

FileCreateResult CreateCaptureFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  const StopSignalHold hold;
  const auto [folder, name] = SplitPath(path);
  TemporaryWrite written = WriteTemporary(folder, name, nullptr, bytes, SystemWrite);
  if (!written.File) return {FileCreateStatus::Failed, written.Error};
  TemporaryFile& temporary = *written.File;
  if (::link(temporary.path().c_str(), path.c_str()) == 0) {
    // The temporary name goes with the TemporaryFile; the linked name keeps the bytes.
    SyncFolder(folder);
    return {FileCreateStatus::Created};
  }
  if (errno == EEXIST) return {FileCreateStatus::Exists};
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
    return {FileCreateStatus::Failed, errno};
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) return {FileCreateStatus::Exists};
  if (errno != ENOENT) return {FileCreateStatus::Failed, errno};
  if (::rename(temporary.path().c_str(), path.c_str()) != 0)
    return {FileCreateStatus::Failed, errno};
  temporary.Keep();
  SyncFolder(folder);
  return {FileCreateStatus::Created};
}

}  // namespace kvx
