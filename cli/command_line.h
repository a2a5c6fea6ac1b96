#pragma once
// What every korvex-cli command shares: the exit codes, the one form of an error line, the
// syntax a command declares (usage, description, operands, options) and the help made from it,
// and parsing a command line against that syntax.
//
// The help is regular on purpose, so that the bash completion and the manual page can be made
// from it: "Usage: korvex-cli COMMAND ..." first; option lines "  -x, --name <VALUE>  text" (or
// "      --name" without a short name); a value that is one of a few names shows them as
// "<a|b|c>", a path is "<FILE>", "<OUT>", "<PATH>" or "<DEVICE>".
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "cli/help_layout.h"

namespace kvx::cli {

// 0: done. 1: the work failed: an input file missing, unreadable or not sound, an output that
// cannot be written, a device error; what the files and the device are, not what was typed. 2:
// what was typed is wrong: an unknown command or option, a bad value, a missing or extra operand,
// a range that does not fit the capture, an output that exists without --force.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// A command stopped by SIGINT or SIGTERM exits as the shell reports a process killed by it.
inline constexpr int kExitSignalBase = 128;

// "korvex-cli: COMMAND: message" on standard error as one line ("korvex-cli: message" without a
// command); line breaks in the message become spaces.
void PrintError(const QString& command, const QString& message);
// "(see korvex-cli COMMAND --help)", or "(see korvex-cli --help)" without a command.
QString SeeHelpText(const QString& command);
// Prints the error line and returns `exitCode`, for `return Fail(...)`. A usage error (exit
// code 2) ends with the hint to the command's help.
int Fail(const QString& command, const QString& message, int exitCode = kExitFailure);
inline int UsageError(const QString& command, const QString& message) {
  return Fail(command, message, kExitUsage);
}
// The words every command uses for a value it does not take: "--zoom must be 1, 2, 4 or 8, not
// '3'".
QString BadValueText(const QString& option, const QString& expected, const QString& given);

// Writes text to standard output or standard error as it is.
void PrintOut(const QString& text);
void PrintErr(const QString& text);

// What a command takes besides its options.
enum class Operands {
  None,
  One,        // exactly one
  AtMostOne,  // none or one
  OneOrMore,  // one or more
};

struct Operand {
  QString Name;  // as the usage line writes it: "FILE", "FILE..."
  QString Description;
};

struct CommandSyntax {
  QString Name;         // "info"
  QString Usage;        // what follows "korvex-cli info " on the usage line
  QString Description;  // paragraphs separated by an empty line; wrapped for the help
  Operands Count = Operands::None;
  std::vector<Operand> Arguments;  // for the help
  std::vector<QCommandLineOption> Options;
};

// The help of a command: usage line, description, arguments, options (-h, --help last).
QString CommandHelp(const CommandSyntax& syntax);

// Parses a command's arguments (arguments[0] is the command's name) against its syntax. Returns
// an exit code when the command is done already (it printed its help, or the arguments were
// wrong and one error line went out), nullopt to go on.
std::optional<int> ParseCommandLine(QCommandLineParser& parser, const CommandSyntax& syntax,
                                    const QStringList& arguments);

}  // namespace kvx::cli
