#include "cli/output_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/command_line.h"
#include "files/file_io.h"
#include "files/write_target.h"

namespace kvx::cli {

namespace {

QString Quoted(const std::string& path) { return QString::fromStdString(path); }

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

QString CannotWriteText(const std::string& path, int error) {
  QString text = QStringLiteral("cannot write %1: %2")
                     .arg(Quoted(path), QString::fromLocal8Bit(std::strerror(error)));
  // A rewrite in place that waited in vain for another writer's lock on the file.
  if (error == EWOULDBLOCK) text += QStringLiteral(" (another program is writing it)");
  return text;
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
  // Decided as the write will decide it, so that no work is done for an output that cannot be
  // written, and none is refused that can (a writable file in a folder that takes no new file).
  if (const int error = CheckWritable(output)) return Fail(command, CannotWriteText(output, error));
  return std::nullopt;
}

int WriteOutputFile(const QString& command, const std::string& output,
                    std::span<const std::uint8_t> bytes, bool force) {
  if (force) {
    const FileWriteResult written = WriteCaptureFile(output, bytes);
    if (written) return kExitOk;
    return Fail(command, CannotWriteText(output, written.Error));
  }
  return ReportSave(command, output, CreateCaptureFile(output, bytes));
}

int ReportSave(const QString& command, const std::string& output, const FileCreateResult& saved) {
  switch (saved.Status) {
    case FileCreateStatus::Created: return kExitOk;
    case FileCreateStatus::Exists:
      return UsageError(command, QString::fromStdString(ExistsText(output)));
    case FileCreateStatus::Failed: break;
  }
  return Fail(command, CannotWriteText(output, saved.Error));
}

int WriteStandardOutput(const QString& command, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return kExitOk;
  return Fail(command, QStringLiteral("cannot write to standard output"));
}

}  // namespace kvx::cli
