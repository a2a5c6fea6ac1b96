#include "files/file_io.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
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

#include "files/file_calls.h"
#include "files/in_place_write.h"
#include "files/stop_signal_hold.h"
#include "files/write_target.h"

namespace kvx {
namespace {

// Removes the temporary file (its name in the open folder) unless the save got as far as
// renaming it.
class TemporaryFile {
 public:
  TemporaryFile(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
  TemporaryFile(TemporaryFile&& other) noexcept
      : folder_(other.folder_), name_(std::exchange(other.name_, {})) {}
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
  }
  const std::string& name() const { return name_; }
  void Keep() { name_.clear(); }

 private:
  int folder_;
  std::string name_;
};

// Creates "<name>.XXXXXX" beside the target with O_EXCL, with `mode` less the umask. Not
// mkstemp: it always creates 0600, while a new capture gets 0666 and lets the umask (and a
// folder's default ACL) decide, as for a plain create, without touching the process-wide umask.
int CreateTemporary(int folder, const std::string& name, mode_t mode, std::string& tempName) {
  constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr std::size_t kSuffixLength = 6;
  constexpr std::size_t kNameMax = 255;
  // A name near the file system's limit still gets a temporary name that fits.
  const std::string stem = name.substr(0, kNameMax - kSuffixLength - 1);
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = stem + '.';
    for (std::size_t i = 0; i < kSuffixLength; ++i) candidate += kLetters[pick(random)];
    const int fd = ::openat(folder, candidate.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      tempName = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Makes a rename or link durable, as far as the folder lets us. The file is in place under its
// name whatever this finds: a folder we may not read, or a file system that cannot sync one,
// only leaves the new name less certain to survive a power cut.
void SyncFolder(int folder) {
  const FileDescriptor dir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

// Writes the bytes to an open file from its start and flushes them to disk.
bool WriteAndFlush(FileDescriptor& file, std::span<const std::uint8_t> bytes,
                   const WriteCall& write) {
  return WriteFully(file.get(), bytes, write) && ::fsync(file.get()) == 0 && file.Close();
}

// Gives the new file what the old one is besides its bytes, before a byte is written, so that
// the bytes are never readable by more people than could read the old file: its owner and group,
// then its mode with exactly its ACL (none where it has none, whatever the folder's default ACL
// gave the new file), then its extended attributes. False where any of it cannot be carried over
// (an old file we may not read, an attribute we may not set): the old file is then no file to
// replace, but one to rewrite in place.
bool CarryIdentity(int fd, int folder, const std::string& name, const struct stat& old) {
  struct stat made {};
  if (::fstat(fd, &made) != 0) return false;
  if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  const FileDescriptor source(
      ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat opened {};
  if (!source.valid() || ::fstat(source.get(), &opened) != 0) return false;
  if (opened.st_dev != old.st_dev || opened.st_ino != old.st_ino) {
    errno = EAGAIN;  // another file took its name meanwhile
    return false;
  }
  // libacl and libattr as cp and mv use them: the mode and ACL first, then every other
  // attribute the system's list (/etc/xattr.conf) does not say to leave behind.
  // (The paths they take only name the files in messages, which they are not asked for.)
  return ::perm_copy_fd(name.c_str(), source.get(), name.c_str(), fd, nullptr) == 0 &&
         ::attr_copy_fd(name.c_str(), source.get(), name.c_str(), fd, nullptr, nullptr) == 0 &&
         ::fchmod(fd, old.st_mode & 07777) == 0;
}

// What became of the new file that a save writes beside its target.
struct TemporaryWrite {
  std::optional<TemporaryFile> File;  // it holds the bytes, flushed and closed
  int Error = 0;
  // It could not be made a stand-in for the old file: the folder would not take a new file from
  // us, or it could not be given what the old file is (its owner, group, ACL or attributes). The
  // old file itself may still be ours to write.
  bool Refused = false;
};

// Writes the bytes to a new file beside the target, made like `old` when there is one. On any
// failure nothing is left behind.
TemporaryWrite WriteTemporary(int folder, const std::string& name, const struct stat* old,
                              std::span<const std::uint8_t> bytes, const WriteCall& write) {
  TemporaryWrite result;
  if (name.empty()) {
    result.Error = EISDIR;
    return result;
  }
  std::string tempName;
  FileDescriptor file(CreateTemporary(folder, name, old != nullptr ? 0600 : 0666, tempName));
  if (!file.valid()) {
    result.Error = errno;
    result.Refused = errno == EACCES || errno == EPERM;
    return result;
  }
  TemporaryFile temporary(folder, tempName);
  if (old != nullptr && !CarryIdentity(file.get(), folder, name, *old)) {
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

// Saves to the resolved target; the caller keeps the stop signals away meanwhile.
FileWriteResult SaveTo(const WriteTarget& target, std::span<const std::uint8_t> bytes,
                       const WriteCall& write) {
  if (target.Error != 0) return {target.Error};
  const bool exists = target.Exists;
  if (exists && S_ISDIR(target.Info.st_mode)) return {EISDIR};
  // A device, pipe or socket is neither replaced by a file nor written to.
  if (exists && !S_ISREG(target.Info.st_mode)) return {ENOTSUP};
  const auto [folderPath, name] = SplitPath(target.Path);
  if (name.empty()) return {EISDIR};
  const FileDescriptor folder(OpenTargetFolder(folderPath));
  if (!folder.valid()) return {errno};
  // Every name of a file with several must see the new bytes.
  if (exists && target.Info.st_nlink > 1) return WriteInPlace(folder.get(), name, ByteSource::Of(bytes), write);

  TemporaryWrite temporary =
      WriteTemporary(folder.get(), name, exists ? &target.Info : nullptr, bytes, write);
  if (!temporary.File) {
    // Only a stand-in that could not be made sends us to the old file itself: after any other
    // failure (a full disk, say) the old file is best left alone.
    if (temporary.Refused && exists) return WriteInPlace(folder.get(), name, ByteSource::Of(bytes), write);
    return {temporary.Error};
  }
  if (::renameat(folder.get(), temporary.File->name().c_str(), folder.get(), name.c_str()) != 0)
    return {errno};
  temporary.File->Keep();
  SyncFolder(folder.get());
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
  if (!ReadAt(file.get(), bytes.data(), size, 0)) return result;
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
  // Whatever has the name, a dangling link included, is left alone.
  const WriteTarget target = ResolveWriteTarget(path, LastName::Kept);
  if (target.Error != 0) return {FileCreateStatus::Failed, target.Error};
  if (target.Exists) return {FileCreateStatus::Exists};
  const auto [folderPath, name] = SplitPath(target.Path);
  if (name.empty()) return {FileCreateStatus::Failed, EISDIR};
  const FileDescriptor folder(OpenTargetFolder(folderPath));
  if (!folder.valid()) return {FileCreateStatus::Failed, errno};
  TemporaryWrite written = WriteTemporary(folder.get(), name, nullptr, bytes, SystemWrite);
  if (!written.File) return {FileCreateStatus::Failed, written.Error};
  TemporaryFile& temporary = *written.File;
  if (::linkat(folder.get(), temporary.name().c_str(), folder.get(), name.c_str(), 0) == 0) {
    // The temporary name goes with the TemporaryFile; the linked name keeps the bytes.
    SyncFolder(folder.get());
    return {FileCreateStatus::Created};
  }
  if (errno == EEXIST) return {FileCreateStatus::Exists};
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
    return {FileCreateStatus::Failed, errno};
  struct stat existing {};
  if (::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
    return {FileCreateStatus::Exists};
  if (errno != ENOENT) return {FileCreateStatus::Failed, errno};
  if (::renameat(folder.get(), temporary.name().c_str(), folder.get(), name.c_str()) != 0)
    return {FileCreateStatus::Failed, errno};
  temporary.Keep();
  SyncFolder(folder.get());
  return {FileCreateStatus::Created};
}

}  // namespace kvx
