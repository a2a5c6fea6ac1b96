#pragma once
// Running part of a test as a user without privileges (root ignores permissions, so behaviour
// that depends on them is only seen without), and a small file system that a test can fill.
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvx::testing {

// The user and group "nobody" on Debian.
inline constexpr uid_t kUnprivilegedId = 65534;
// The child's exit status when it could not give up its privileges.
inline constexpr int kCannotDropPrivileges = 77;

inline std::string CannotDropPrivilegesText() {
  return "cannot run as an unprivileged user (uid " + std::to_string(kUnprivilegedId) +
         ") here, and root would ignore the permissions";
}

// Why a test that gives files to the unprivileged user cannot run, or nullopt when it can: only
// root gives files away.
inline std::optional<std::string> CannotGiveFilesAway() {
  if (::geteuid() == 0) return std::nullopt;
  return "the files of this case belong to uid " + std::to_string(kUnprivilegedId) +
         ", and only root can give them to it (CI runs the tests as root)";
}

// Runs `work` in a child process that holds no privileges (it becomes nobody, with `groups` as
// its supplementary groups, when we are root) and returns its exit status: what `work` returned,
// kCannotDropPrivileges, or -1 when it did not exit normally.
inline int RunUnprivileged(const std::function<int()>& work, const std::vector<gid_t>& groups = {}) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::geteuid() == 0 &&
        (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(kUnprivilegedId) != 0 ||
         ::setuid(kUnprivilegedId) != 0 || ::setuid(0) == 0))
      ::_exit(kCannotDropPrivileges);
    ::_exit(work());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The arguments that run `program` as nobody through setpriv when we are root; as they are
// otherwise, since we are without privileges already.
inline std::vector<std::string> AsUnprivileged(const std::string& program,
                                               const std::vector<std::string>& arguments) {
  std::vector<std::string> all;
  if (::geteuid() == 0) {
    const std::string id = std::to_string(kUnprivilegedId);
    all = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
  }
  all.push_back(program);
  all.insert(all.end(), arguments.begin(), arguments.end());
  return all;
}

// Moves this thread into a mount namespace of its own (on first use), so that what it and the
// programs it starts mount is never seen by the machine, and goes with the process at the
// latest. Returns why it cannot, for the test's skip message.
inline std::optional<std::string> EnterOwnMountNamespace() {
  static const int unshared = [] {
    if (::unshare(CLONE_NEWNS) != 0) return errno;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
    return 0;
  }();
  if (unshared != 0)
    return std::string("cannot make a mount namespace here: ") + std::strerror(unshared);
  return std::nullopt;
}

// A tmpfs of `bytes` at `at`, open to everyone, in this thread's own mount namespace (see
// EnterOwnMountNamespace). Returns why it cannot be made, for the test's skip message.
inline std::optional<std::string> MountSmallDisk(const std::filesystem::path& at,
                                                 std::size_t bytes) {
  if (std::optional<std::string> cannot = EnterOwnMountNamespace()) return cannot;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (::mount("korvex-test", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
    return std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
  return std::nullopt;
}

inline void UnmountSmallDisk(const std::filesystem::path& at) { ::umount2(at.c_str(), MNT_DETACH); }

// Unmounts the small disk when the test ends, however it ends.
struct SmallDiskMount {
  std::filesystem::path At;
  ~SmallDiskMount() { UnmountSmallDisk(At); }
};

}  // namespace kvx::testing
