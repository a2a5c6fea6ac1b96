#include "cli/boot_drive.h"

#include <fcntl.h>
#include <mntent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "platform/unique_fd.h"

namespace kvx::cli {

namespace {

// The boot ROM's INFO_UF2.TXT is three short lines; a file larger than this is not one.
constexpr std::size_t kMaxInfoBytes = 4096;
constexpr std::string_view kBoardLine = "Board-ID: RPI-RP2";

bool WorthLookingInto(std::string_view type) {
  // Network and user-space file systems may hang on a dead server (gvfs and sshfs come as
  // "fuse.NAME"; "fuseblk" is a disk), an automount point mounts when looked at, and the
  // kernel's own hold no drive.
  constexpr std::string_view kSkipped[] = {
      "autofs",  "nfs",      "nfs4",        "cifs",      "smb3",     "smbfs",   "ncpfs",
      "9p",      "afs",      "ceph",        "glusterfs", "lustre",   "davfs",   "sshfs",
      "proc",    "sysfs",    "cgroup",      "cgroup2",   "devpts",   "mqueue",  "debugfs",
      "tracefs", "pstore",   "securityfs",  "bpf",       "configfs", "fusectl", "hugetlbfs",
      "nsfs",    "efivarfs", "binfmt_misc", "rpc_pipefs"};
  if (type.starts_with("fuse.")) return false;
  return std::find(std::begin(kSkipped), std::end(kSkipped), type) == std::end(kSkipped);
}

}  // namespace

bool IsPicoBootDrive(const std::string& folder) {
  // Not blocking, so that a pipe of that name cannot stall the look; only a regular file counts.
  const UniqueFd fd(
      ::open((folder + "/INFO_UF2.TXT").c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat info {};
  if (!fd || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  std::array<char, kMaxInfoBytes> buffer{};
  std::size_t size = 0;
  for (ssize_t n; size < buffer.size() &&
                  (n = ::read(fd.Get(), buffer.data() + size, buffer.size() - size)) > 0;)
    size += static_cast<std::size_t>(n);
  std::string_view text(buffer.data(), size);
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    if (line == kBoardLine) return true;
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return false;
}

std::vector<std::string> FindPicoBootDrives(const std::string& mountTable) {
  std::vector<std::string> drives;
  const std::unique_ptr<FILE, int (*)(FILE*)> table(::setmntent(mountTable.c_str(), "re"),
                                                    ::endmntent);
  if (!table) return drives;
  std::vector<dev_t> seen;  // a file system mounted at two places is one drive
  mntent entry{};
  std::array<char, 4096> strings{};
  while (::getmntent_r(table.get(), &entry, strings.data(), static_cast<int>(strings.size()))) {
    if (!WorthLookingInto(entry.mnt_type)) continue;
    struct stat info {};
    const std::string folder = entry.mnt_dir;
    if (::stat(folder.c_str(), &info) != 0 ||
        std::find(seen.begin(), seen.end(), info.st_dev) != seen.end())
      continue;
    if (!IsPicoBootDrive(folder)) continue;
    seen.push_back(info.st_dev);
    drives.push_back(folder);
  }
  return drives;
}

}  // namespace kvx::cli
