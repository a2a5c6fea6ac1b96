#include "files/write_target.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <vector>

namespace kvx {
namespace {

// The kernel's own limit on links followed in one path.
constexpr int kMaxLinks = 40;

bool InGroup(gid_t group) {
  if (group == ::getegid()) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i)
    if (groups[static_cast<std::size_t>(i)] == group) return true;
  return false;
}

// The names of a path in order, without the empty ones and ".".
std::deque<std::string> Names(const std::string& path) {
  std::deque<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string name = path.substr(start, slash - start);
    if (!name.empty() && name != ".") names.push_back(std::move(name));
    start = slash + 1;
  }
  return names;
}

std::string Joined(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

// The folder above a folder whose path names no link: its path without the last name.
std::string Parent(const std::string& folder) {
  if (folder == "/") return folder;
  const std::size_t slash = folder.rfind('/');
  const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
  if (folder.empty() || last == "..") return Joined(folder, "..");
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : folder.substr(0, slash);
}

// Whether the link `link` (its lstat `info`) in `folder` may be followed, and where it points.
// The kernel's rule with fs.protected_symlinks on, whatever the system sets: in a sticky folder
// that everyone may write, a link is followed only when it belongs to us or to the folder's
// owner, so that nobody can send our writes elsewhere by planting one. 0 or the error number.
int FollowError(const std::string& folder, const struct stat& info, const std::string& link,
                std::string& pointed) {
  if (info.st_uid != ::geteuid()) {
    struct stat parent {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &parent) != 0) return errno;
    constexpr mode_t kShared = S_ISVTX | S_IWOTH;
    if ((parent.st_mode & kShared) == kShared && parent.st_uid != info.st_uid) return EACCES;
  }
  pointed.assign(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4095) + 1, '\0');
  const ssize_t length = ::readlink(link.c_str(), pointed.data(), pointed.size());
  if (length < 0) return errno;
  pointed.resize(static_cast<std::size_t>(length));
  return pointed.empty() ? ENOENT : 0;
}

// Permission as the process's effective ids see it, which is what a write meets.
int AccessError(const std::string& path, int mode) {
  return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

}  // namespace

std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

WriteTarget ResolveWriteTarget(const std::string& path, LastName last) {
  WriteTarget target;
  const bool folderOnly = path.ends_with('/');              // "run.kvx/" names a folder, or nothing
  std::string resolved = path.starts_with('/') ? "/" : "";  // a folder, "" the current one
  std::deque<std::string> names = Names(path);
  int links = 0;
  while (!names.empty()) {
    const std::string name = std::move(names.front());
    names.pop_front();
    // `resolved` names no link, so that its parent is the folder before its last name.
    if (name == "..") {
      resolved = Parent(resolved);
      continue;
    }
    target.Path = Joined(resolved, name);
    const bool lastName = names.empty();
    if (::lstat(target.Path.c_str(), &target.Info) != 0) {
      // A missing last name is where a new file goes; anything else stops the save.
      if (errno != ENOENT || !lastName) target.Error = errno;
      if (folderOnly && target.Error == 0) target.Path += '/';
      return target;
    }
    if (S_ISLNK(target.Info.st_mode) && (!lastName || last == LastName::Followed)) {
      if (++links > kMaxLinks) {
        target.Error = ELOOP;
        return target;
      }
      std::string pointed;
      if (const int error = FollowError(resolved, target.Info, target.Path, pointed)) {
        target.Error = error;
        return target;
      }
      if (pointed.starts_with('/')) resolved.assign(1, '/');
      std::deque<std::string> inner = Names(pointed);
      names.insert(names.begin(), inner.begin(), inner.end());
      continue;
    }
    if (!lastName && !S_ISDIR(target.Info.st_mode)) {
      target.Error = ENOTDIR;
      return target;
    }
    resolved = target.Path;
  }
  // The path ends in a folder ("/", ".", "dir/..") or in a name that exists.
  if (target.Path != resolved || resolved.empty()) {
    target.Path = resolved.empty() ? "." : resolved;
    if (::lstat(target.Path.c_str(), &target.Info) != 0) {
      target.Error = errno;
      return target;
    }
  }
  target.Exists = true;
  if (folderOnly && !S_ISDIR(target.Info.st_mode)) target.Error = ENOTDIR;
  return target;
}

int OpenTargetFolder(const std::string& folder) {
  const char* path = folder.empty() ? "." : folder.c_str();
  open_how how{};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
  if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
  // A kernel older than 5.6: the links were checked as they were resolved, moments ago.
  return ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

int UnchangeableError(const std::string& path) {
  struct statx info {};
  if (::statx(AT_FDCWD, path.empty() ? "." : path.c_str(), AT_SYMLINK_NOFOLLOW, 0, &info) != 0)
    return 0;
  constexpr std::uint64_t kFixed = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;
  return (info.stx_attributes & info.stx_attributes_mask & kFixed) != 0 ? EPERM : 0;
}

bool CanCarryOwnership(const struct stat& existing) {
  const uid_t user = ::geteuid();
  if (user == 0) return true;
  return existing.st_uid == user && InGroup(existing.st_gid);
}

int CheckWritable(const std::string& path) {
  const WriteTarget target = ResolveWriteTarget(path);
  if (target.Error != 0) return target.Error;
  const auto [folderName, name] = SplitPath(target.Path);
  if (name.empty()) return EISDIR;
  const std::string folder = folderName.empty() ? "." : folderName;
  struct stat folderInfo {};
  if (::stat(folder.c_str(), &folderInfo) != 0) return errno;
  if (!S_ISDIR(folderInfo.st_mode)) return ENOTDIR;
  const int folderError = AccessError(folder, W_OK | X_OK);
  if (!target.Exists) return folderError;
  if (S_ISDIR(target.Info.st_mode)) return EISDIR;
  if (!S_ISREG(target.Info.st_mode)) return ENOTSUP;
  if (const int error = UnchangeableError(target.Path)) return error;
  // A file we may not read cannot have its ACL and attributes read to carry them over.
  if (folderError == 0 && UnchangeableError(folder) == 0 && target.Info.st_nlink == 1 &&
      CanCarryOwnership(target.Info) && AccessError(target.Path, R_OK) == 0)
    return 0;
  return AccessError(target.Path, W_OK);
}

}  // namespace kvx
