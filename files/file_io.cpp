#include "files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string_view>
#include <utility>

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
    if (n <= 0) return false;  // 0 would otherwise loop for ever
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Split into folder and file name; the folder keeps its trailing slash ("" for the current one).
std::pair<std::string, std::string> SplitPath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {"", std::string(path)};
  return {std::string(path.substr(0, slash + 1)), std::string(path.substr(slash + 1))};
}

// Creates "<name>.XXXXXX" beside the target with O_EXCL. Not mkstemp: it creates mode 0600,
// while open with 0666 lets the umask (and a folder's default ACL) decide, as for a plain
// create, without touching the process-wide umask.
int CreateTemporary(const std::string& folder, const std::string& name, std::string& tempPath) {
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
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

// What became of the new file that a save writes beside its target.
struct TemporaryWrite {
  std::optional<TemporaryFile> File;  // it holds the bytes, flushed and closed
  // It could not even be created because the folder would not take a new file from us,
  // though a file already in the folder may still be ours to write.
  bool FolderRefused = false;
};

// Writes the bytes to a new file beside the target. On any failure nothing is left behind.
TemporaryWrite WriteTemporary(const std::string& folder, const std::string& name,
                              std::span<const std::uint8_t> bytes, const WriteCall& write) {
  TemporaryWrite result;
  if (name.empty()) return result;
  std::string tempPath;
  FileDescriptor file(CreateTemporary(folder, name, tempPath));
  if (!file.valid()) {
    result.FolderRefused = errno == EACCES || errno == EPERM;
    return result;
  }
  TemporaryFile temporary(tempPath);
  if (WriteAndFlush(file, bytes, write)) result.File.emplace(std::move(temporary));
  return result;
}

// Overwrites an existing regular file through its own name: emptied, written and flushed.
// Nothing is created. Once it has been emptied, a failed write leaves it short.
bool WriteInPlace(const std::string& path, std::span<const std::uint8_t> bytes,
                  const WriteCall& write) {
  // O_NONBLOCK: a named pipe without a reader is refused at once rather than waited for.
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) return false;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (::ftruncate(file.get(), 0) != 0) return false;
  return WriteAndFlush(file, bytes, write);
}

}  // namespace

FileReadResult ReadCaptureFile(const std::string& path) {
  FileReadResult result;
  // O_NONBLOCK: opening a named pipe must not wait for a writer; it is refused below.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) {
    result.Status = (errno == ENOENT || errno == ENOTDIR) ? FileReadStatus::Missing
                                                          : FileReadStatus::Unreadable;
    return result;
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return result;
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxCaptureFileSize) {
    result.Status = FileReadStatus::TooLarge;
    return result;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  std::vector<std::uint8_t> bytes(size);
  if (!ReadFully(file.get(), bytes.data(), size)) return result;
  result.Status = FileReadStatus::Read;
  result.Bytes = std::move(bytes);
  return result;
}

ssize_t SystemWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

bool WriteCaptureFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  return WriteCaptureFile(path, bytes, SystemWrite);
}

bool WriteCaptureFile(const std::string& path, std::span<const std::uint8_t> bytes,
                      const WriteCall& write) {
  const auto [folder, name] = SplitPath(path);
  TemporaryWrite temporary = WriteTemporary(folder, name, bytes, write);
  if (!temporary.File) {
    // Only a folder that refused the new file sends us to the old one: after any other failure
    // (a full disk, say) writing in place could cost the file it was meant to keep.
    return temporary.FolderRefused && WriteInPlace(path, bytes, write);
  }
  if (::rename(temporary.File->path().c_str(), path.c_str()) != 0) return false;
  temporary.File->Keep();
  SyncFolder(folder);
  return true;
}

FileCreateStatus CreateCaptureFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  const auto [folder, name] = SplitPath(path);
  std::optional<TemporaryFile> temporary = WriteTemporary(folder, name, bytes, SystemWrite).File;
  if (!temporary) return FileCreateStatus::Failed;
  if (::link(temporary->path().c_str(), path.c_str()) == 0) {
    // The temporary name goes with the TemporaryFile; the linked name keeps the bytes.
    SyncFolder(folder);
    return FileCreateStatus::Created;
  }
  if (errno == EEXIST) return FileCreateStatus::Exists;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return FileCreateStatus::Failed;
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) return FileCreateStatus::Exists;
  if (errno != ENOENT) return FileCreateStatus::Failed;
  if (::rename(temporary->path().c_str(), path.c_str()) != 0) return FileCreateStatus::Failed;
  temporary->Keep();
  SyncFolder(folder);
  return FileCreateStatus::Created;
}

}  // namespace kvx
