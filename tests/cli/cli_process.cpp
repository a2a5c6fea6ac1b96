/*
 * Starts a program as a child process with its standard output and error on pipes, reads what it
 * writes, and collects its exit status. Spawn builds argv and an environment in which each
 * NAME=VALUE from the options replaces the inherited entry of the same name. It hands back the
 * child's pid and the read ends of both pipes. ReadAll, ReadLine and RunProgram read those ends,
 * and Wait reaps the pid; RunProgram reaps only after both pipes reach end of file.
 * WaitForOpenFile polls the child's /proc descriptor list, and OnPath searches PATH for an
 * executable.
 */
#include "cli/cli_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

// Declared here because the standard headers need not declare it; Spawn copies the parent's
// environment from it.
extern char** environ;

namespace kvx::testing {

Process Spawn(const std::vector<std::string>& arguments, const SpawnOptions& options) {
  // The program goes first, as argv[0]; argv below points into these strings, so they must stay
  // alive until posix_spawnp has run.
  std::vector<std::string> all{options.Program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> environment;
  // An inherited entry is dropped when an option entry has the same name, and the option entries
  // are appended afterwards: with {"PATH=/x"}, the parent's PATH=... is skipped and PATH=/x comes
  // last. An entry without '=' has npos as its position, so the whole entry counts as its name.
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& added : options.Environment)
      replaced = replaced || added.substr(0, added.find('=')) == name;
    if (!replaced) environment.push_back(entry);
  }
  environment.insert(environment.end(), options.Environment.begin(), options.Environment.end());
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out[2], err[2];
  // O_CLOEXEC keeps the pipe ends out of the child; the dup2 copies onto descriptors 1 and 2 do
  // not carry the flag, so only those stay open in it.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  Process process;
  // With no slash in argv[0], posix_spawnp looks the program up on PATH. On failure pid becomes
  // -1, which Wait turns into -1, and the pipes report end of file at once.
  if (::posix_spawnp(&process.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
    process.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  process.out.Reset(out[0]);
  process.err.Reset(err[0]);
  return process;
}

std::string ReadAll(int fd) {
  std::string text;
  std::array<char, 4096> chunk{};
  // Blocks until read returns 0 at end of file or -1 on error; every chunk before that is kept.
  for (ssize_t n; (n = ::read(fd, chunk.data(), chunk.size())) > 0;) text.append(chunk.data(), n);
  return text;
}

// Reads one byte at a time so nothing past the newline is taken from the pipe; on timeout or end
// of file it returns what it has gathered, without a newline.
std::string ReadLine(int fd, std::chrono::milliseconds patience) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // Polling in 50 ms slices lets the deadline be checked between them; a timeout or an
    // interrupted poll just loops.
    if (::poll(&p, 1, 50) <= 0) continue;
    char c = 0;
    if (::read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line.push_back(c);
  }
  return line;
}

int Wait(pid_t pid) {
  int status = 0;
  // A process killed by a signal, or one not reaped, also gives -1.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Outcome RunProgram(const std::vector<std::string>& arguments, const SpawnOptions& options) {
  Process process = Spawn(arguments, options);
  Outcome outcome;
  std::array<pollfd, 2> fds{pollfd{process.out.Get(), POLLIN, 0}, pollfd{process.err.Get(), POLLIN, 0}};
  std::array<std::string*, 2> into{&outcome.out, &outcome.err};
  int open = 2;
  // Waits with no timeout; a hang-up makes revents nonzero and read returns 0, which closes that
  // slot. A -1 fd is ignored by poll, so the loop ends once both pipes have closed.
  while (open > 0 && ::poll(fds.data(), fds.size(), -1) > 0) {
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      std::array<char, 65536> chunk{};
      const ssize_t n = ::read(fds[i].fd, chunk.data(), chunk.size());
      if (n > 0) {
        into[i]->append(chunk.data(), static_cast<std::size_t>(n));
      } else {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // Reaped only after both pipes close, so the child never blocks writing to a full pipe while the
  // parent waits.
  outcome.exitCode = Wait(process.pid);
  return outcome;
}

bool WaitForOpenFile(pid_t pid, const std::function<bool(const std::string&)>& which,
                     std::chrono::milliseconds patience) {
  namespace fs = std::filesystem;
  // Relies on the Linux /proc layout, where each entry in fd is a link to the open file.
  const fs::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
  const auto deadline = std::chrono::steady_clock::now() + patience;
  do {
    std::error_code ended;  // the process, or one of its descriptors, went meanwhile
    // On an error the iterator starts at its end, so a vanished process skips the scan; an entry
    // that fails to resolve is passed over.
    for (const auto& entry : fs::directory_iterator(descriptors, ended)) {
      const fs::path file = fs::read_symlink(entry.path(), ended);
      if (!ended && which(file.string())) return true;
    }
    // Once the process's /proc folder is gone, no later scan can succeed.
    if (!fs::exists(descriptors)) return false;
    // The do-while scans at least once, even with zero patience.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::stringstream folders(path);
  // Empty PATH entries are skipped, and a match must be executable (X_OK).
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((folder + '/' + name).c_str(), X_OK) == 0) return true;
  return false;
}

}  // namespace kvx::testing
