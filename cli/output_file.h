#pragma once
// Where the output of `export` and `capture` goes, and writing it: never over an existing file
// unless --force says so, never half (a new file is renamed or linked into place whole).
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/file_io.h"

namespace kvx::cli {

// The output name that means standard output.
inline constexpr std::string_view kStandardOutputName = "-";

// "PATH exists (use --force to replace it)"
std::string ExistsText(const std::string& path);

// The path with the extension of its file name replaced, or added when it has none:
// "run.kvx" -> "run.vcd", "run" -> "run.vcd", "my.d/run" -> "my.d/run.vcd", ".hidden" ->
// ".hidden.vcd".
std::string ReplaceExtension(std::string_view path, std::string_view extension);

// "cannot write PATH: REASON", with the system's words for the error number (and, for a lock
// another writer held too long, what it means).
QString CannotWriteText(const std::string& path, int error);

// Checks an output path before any work is done. Prints one line and returns the exit status
// when the path names no file, when it exists and force is not given, or when it is the input
// file itself (`input`, may be empty), all usage errors; or, a failure, when the output cannot
// be written there, for the reason the write would meet (a missing folder, one that takes no
// new file where there is no writable file to write in place, a read-only file system ...).
// nullopt when the output can go there.
std::optional<int> CheckOutputPath(const QString& command, const std::string& output, bool force,
                                   const std::string& input = {});

// Writes the whole output file: replacing an existing one only with force, keeping what it is
// (see WriteCaptureFile). Prints one line with the system's reason and returns the exit status
// on failure; kExitOk when written.
int WriteOutputFile(const QString& command, const std::string& output,
                    std::span<const std::uint8_t> bytes, bool force);

// The exit status of a save that made or replaced the output, with one line when it failed:
// the usage error "PATH exists ..." for a name that was taken, the system's reason otherwise.
int ReportSave(const QString& command, const std::string& output, const FileCreateResult& saved);

// Writes to standard output; one line and kExitFailure when that fails.
int WriteStandardOutput(const QString& command, std::string_view text);

}  // namespace kvx::cli
