#pragma once
// Where the output of `export` and `capture` goes, and writing it: never over an existing file
// unless --force says so, never half (a new file is renamed or linked into place whole).
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kvx::cli {

// The output name that means standard output.
inline constexpr std::string_view kStandardOutputName = "-";

// "PATH exists (use --force to replace it)"
std::string ExistsText(const std::string& path);

// The path with the extension of its file name replaced, or added when it has none:
// "run.kvx" -> "run.vcd", "run" -> "run.vcd", "my.d/run" -> "my.d/run.vcd", ".hidden" ->
// ".hidden.vcd".
std::string ReplaceExtension(std::string_view path, std::string_view extension);

// Checks an output path before any work is done. Prints one line and returns the exit status
// when the path names no file, when it exists and force is not given, when it is the input file
// itself (`input`, may be empty), when its folder does not exist (all usage errors), or when
// that folder cannot be written to (a failure). nullopt when the output can go there.
std::optional<int> CheckOutputPath(const QString& command, const std::string& output, bool force,
                                   const std::string& input = {});

// Writes the whole output file: replacing an existing one only with force. Prints one line and
// returns the exit status on failure; kExitOk when written.
int WriteOutputFile(const QString& command, const std::string& output,
                    std::span<const std::uint8_t> bytes, bool force);

// Writes to standard output; one line and kExitFailure when that fails.
int WriteStandardOutput(const QString& command, std::string_view text);

}  // namespace kvx::cli
