#include "cli/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "cli/command_line.h"
#include "files/file_io.h"

namespace kvx::cli {

namespace {

QString Quoted(const std::string& path) { return QString::fromStdString(path); }

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::string ExistsText(const std::string& path) {
  return path + " exists (use --force to replace it)";
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A dot that begins the name makes a hidden file, not an extension.
  const bool hasExtension = dot != std::string_view::npos && dot > nameStart;
  std::string result(hasExtension ? path.substr(0, dot) : path);
  result += '.';
  result += extension;
  return result;
}

std::optional<int> CheckOutputPath(const QString& command, const std::string& output, bool force,
                                   const std::string& input) {
  if (output.empty() || output.back() == '/')
    return UsageError(command, QStringLiteral("'%1' names no file").arg(Quoted(output)));
  struct stat target {};
  if (::lstat(output.c_str(), &target) == 0) {
    struct stat source {};
    if (!input.empty() && ::stat(output.c_str(), &target) == 0 &&
        ::stat(input.c_str(), &source) == 0 && target.st_dev == source.st_dev &&
        target.st_ino == source.st_ino)
      return UsageError(command,
                        QStringLiteral("%1 is the capture being read").arg(Quoted(output)));
    if (!force) return UsageError(command, QString::fromStdString(ExistsText(output)));
  }
  const std::string folder = FolderOf(output);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return UsageError(command,
                      QStringLiteral("no folder %1 for %2").arg(Quoted(folder), Quoted(output)));
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return Fail(command, QStringLiteral("cannot write in %1").arg(Quoted(folder)));
  return std::nullopt;
}

int WriteOutputFile(const QString& command, const std::string& output,
                    std::span<const std::uint8_t> bytes, bool force) {
  if (force) {
    if (WriteCaptureFile(output, bytes)) return kExitOk;
  } else {
    switch (CreateCaptureFile(output, bytes)) {
      case FileCreateStatus::Created: return kExitOk;
      case FileCreateStatus::Exists:
        return UsageError(command, QString::fromStdString(ExistsText(output)));
      case FileCreateStatus::Failed: break;
    }
  }
  return Fail(command, QStringLiteral("cannot write %1").arg(Quoted(output)));
}

int WriteStandardOutput(const QString& command, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return kExitOk;
  return Fail(command, QStringLiteral("cannot write to standard output"));
}

}  // namespace kvx::cli
