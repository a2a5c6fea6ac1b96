#pragma once
// Running korvex-cli (or another program) as a child process and collecting what it says.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace kvx::testing {

struct Process {
  pid_t pid = -1;
  UniqueFd out;
  UniqueFd err;
};

struct SpawnOptions {
  std::vector<std::string> Environment;  // NAME=VALUE entries added to (or replacing) ours
  std::string Program = KORVEX_CLI_PATH;  // a path, or a name looked up on PATH
};

Process Spawn(const std::vector<std::string>& arguments, const SpawnOptions& options = {});

std::string ReadAll(int fd);
// Reads one line, waiting at most `patience`.
std::string ReadLine(int fd, std::chrono::milliseconds patience);
// The exit status, or -1 when the process did not exit normally.
int Wait(pid_t pid);

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs to the end; standard output and error are read side by side, so that neither can fill
// its pipe and stall the child.
Outcome RunProgram(const std::vector<std::string>& arguments, const SpawnOptions& options = {});

// Waits until the process has a file open whose path (as /proc shows it: an unnamed file as
// "FOLDER/#INODE (deleted)") satisfies `which`, or has ended, or `patience` has passed; whether
// it had one.
bool WaitForOpenFile(pid_t pid, const std::function<bool(const std::string&)>& which,
                     std::chrono::milliseconds patience);

// Whether a program of that name is on PATH.
bool OnPath(const std::string& name);

}  // namespace kvx::testing
