#pragma once
// ACLs and extended attributes for the tests of saving: ACLs set and listed with Debian's setfacl
// and getfacl (the package acl), as a user would, and attributes read with the system call.
#include <sys/wait.h>
#include <sys/xattr.h>

#include <cstdio>
#include <optional>
#include <string>

namespace kvx::testing {

// What a shell command line prints, or nullopt when it fails.
inline std::optional<std::string> CommandOutput(const std::string& command) {
  FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return out;
}

inline std::string ShellQuoted(const std::string& path) { return "'" + path + "'"; }

// setfacl with `options` (as "-m u:daemon:rw" or "-d -m u:daemon:r") on `path`.
inline bool SetAcl(const std::string& options, const std::string& path) {
  return CommandOutput("setfacl " + options + " " + ShellQuoted(path)).has_value();
}

// The file's ACL as getfacl lists it, by number and without the header: the same text for the
// same ACL, three lines for a file that has none.
inline std::string AclText(const std::string& path) {
  return CommandOutput("getfacl --omit-header --numeric --absolute-names " + ShellQuoted(path))
      .value_or("(getfacl failed)");
}

// Why ACLs cannot be tried in `folder`, for the skip message; nullopt when they can.
inline std::optional<std::string> CannotUseAcls(const std::string& folder) {
  if (!CommandOutput("command -v setfacl getfacl"))
    return "setfacl and getfacl are not installed (scripts/setup test installs the package acl)";
  const std::string probe = folder + "/.acl-probe";
  const bool kept = CommandOutput("touch " + ShellQuoted(probe)) && SetAcl("-m u:1:r", probe);
  std::remove(probe.c_str());
  if (!kept) return "the file system of " + folder + " keeps no ACLs";
  return std::nullopt;
}

// The value of an extended attribute, or nullopt when the file has none of that name.
inline std::optional<std::string> Attribute(const std::string& path, const char* name) {
  char value[256];
  const ssize_t size = ::lgetxattr(path.c_str(), name, value, sizeof value);
  if (size < 0) return std::nullopt;
  return std::string(value, static_cast<std::size_t>(size));
}

}  // namespace kvx::testing
