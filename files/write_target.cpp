#include "files/write_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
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

WriteTarget ResolveWriteTarget(const std::string& path) {
  WriteTarget target;
  target.Path = path;
  for (int links = 0;; ++links) {
    if (::lstat(target.Path.c_str(), &target.Info) != 0) {
      // A missing name is where a new file goes; anything else stops the save.
      if (errno != ENOENT) target.Error = errno;
      return target;
    }
    if (!S_ISLNK(target.Info.st_mode)) {
      target.Exists = true;
      return target;
    }
    if (links == kMaxLinks) {
      target.Error = ELOOP;
      return target;
    }
    std::string pointed(
        static_cast<std::size_t>(target.Info.st_size > 0 ? target.Info.st_size : 4095) + 1, '\0');
    const ssize_t length = ::readlink(target.Path.c_str(), pointed.data(), pointed.size());
    if (length < 0) {
      target.Error = errno;
      return target;
    }
    pointed.resize(static_cast<std::size_t>(length));
    target.Path = pointed.starts_with('/') ? pointed : SplitPath(target.Path).first + pointed;
  }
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
  // A file we may not read cannot have its ACL and attributes read to carry them over.
  if (folderError == 0 && target.Info.st_nlink == 1 && CanCarryOwnership(target.Info) &&
      AccessError(target.Path, R_OK) == 0)
    return 0;
  return AccessError(target.Path, W_OK);
}

}  // namespace kvx
