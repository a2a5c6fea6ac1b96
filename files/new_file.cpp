#include "files/new_file.h"

#include <acl/libacl.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string_view>

namespace kvx {
namespace {

// Tries "<name>.XXXXXX" names in the folder until `attempt` takes one (returns anything but
// EEXIST for it); the name it took, or "" with errno set.
template <typename Attempt>
std::string TryNames(const std::string& name, Attempt attempt) {
  constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr std::size_t kSuffixLength = 6;
  constexpr std::size_t kNameMax = 255;
  // A name near the file system's limit still gets a temporary name that fits.
  const std::string stem = name.substr(0, kNameMax - kSuffixLength - 1);
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  for (int tries = 0; tries < 100; ++tries) {
    std::string candidate = stem + '.';
    for (std::size_t i = 0; i < kSuffixLength; ++i) candidate += kLetters[pick(random)];
    const int error = attempt(candidate);
    if (error == 0) return candidate;
    if (error != EEXIST) {
      errno = error;
      return {};
    }
  }
  errno = EEXIST;
  return {};
}

// The unnamed file gets its name through its entry in /proc, which any user may link (linking
// the descriptor itself needs a privilege); no /proc, no unnamed file.
std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// An unnamed file in the folder, with `mode` less the umask; -1 with errno where the file system
// makes none (EOPNOTSUPP; EISDIR from a kernel that does not know O_TMPFILE).
int MakeUnnamed(int folder, mode_t mode) {
  const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd < 0 || ::access(ProcPath(fd).c_str(), F_OK) == 0) return fd;
  ::close(fd);
  errno = EOPNOTSUPP;
  return -1;
}

// Links the unnamed file into the folder as `name`; 0 or the error number (EEXIST when taken).
int LinkUnnamed(int fd, int folder, const std::string& name) {
  return ::linkat(AT_FDCWD, ProcPath(fd).c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0
             ? 0
             : errno;
}

// Makes a rename or link durable, as far as the folder lets us. The file is in place under its
// name whatever this finds: a folder we may not read, or a file system that cannot sync one,
// only leaves the new name less certain to survive a power cut.
void SyncFolder(int folder) {
  const FileDescriptor dir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

// Gives the new file what the old one (`name` in the folder) is besides its bytes; false with
// errno where any of it cannot be carried over (an old file we may not read, an attribute we
// may not set).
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
  // attribute the system's list (/etc/xattr.conf) does not say to leave behind. (The paths they
  // take only name the files in messages, which they are not asked for.)
  return ::perm_copy_fd(name.c_str(), source.get(), name.c_str(), fd, nullptr) == 0 &&
         ::attr_copy_fd(name.c_str(), source.get(), name.c_str(), fd, nullptr, nullptr) == 0 &&
         ::fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

NewFile NewFile::Make(int folder, const std::string& name, const struct stat* old) {
  // 0600 until it is given the old file's mode; otherwise 0666 less the umask, as a plain create
  // makes it, without touching the process-wide umask (which mkstemp would need).
  const mode_t mode = old != nullptr ? 0600 : 0666;
  std::string scratch;
  int fd = MakeUnnamed(folder, mode);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    scratch = TryNames(name, [&](const std::string& candidate) {
      fd = ::openat(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode);
      return fd >= 0 ? 0 : errno;
    });
  }
  const int error = errno;
  NewFile made(folder, FileDescriptor(fd), std::move(scratch));
  if (fd < 0) {
    made.error_ = error;
    made.refused_ = error == EACCES || error == EPERM;
  } else if (old != nullptr && !CarryIdentity(fd, folder, name, *old)) {
    made.error_ = errno;
    made.refused_ = true;
  }
  return made;
}

NewFile::~NewFile() {
  if (!scratch_.empty()) ::unlinkat(folder_, scratch_.c_str(), 0);
}

int NewFile::Place(const std::string& name, bool replace) {
  if (::fsync(file_.get()) != 0) return errno;
  if (scratch_.empty()) {
    if (!replace) {
      if (const int error = LinkUnnamed(file_.get(), folder_, name)) return error;
    } else {
      // No call puts an unnamed file over another: it takes a name of its own beside the target
      // for as long as the rename takes.
      scratch_ = TryNames(name, [&](const std::string& candidate) {
        return LinkUnnamed(file_.get(), folder_, candidate);
      });
      if (scratch_.empty()) return errno;
      if (::renameat(folder_, scratch_.c_str(), folder_, name.c_str()) != 0) return errno;
      scratch_.clear();
    }
  } else if (replace) {
    if (::renameat(folder_, scratch_.c_str(), folder_, name.c_str()) != 0) return errno;
    scratch_.clear();
  } else if (::linkat(folder_, scratch_.c_str(), folder_, name.c_str(), 0) != 0) {
    // A file system without hard links: the name is checked just before the rename instead.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return errno;
    struct stat existing {};
    if (::fstatat(folder_, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    if (::renameat(folder_, scratch_.c_str(), folder_, name.c_str()) != 0) return errno;
    scratch_.clear();
  }
  // (A linked scratch name goes with the destructor; the new name keeps the bytes.) The bytes
  // were flushed above, so that closing can report nothing new.
  file_.Reset();
  SyncFolder(folder_);
  return 0;
}

}  // namespace kvx
