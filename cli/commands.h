#pragma once
// The subcommands of korvex-cli and what they share: exit codes, error lines, and parsing one
// command's options with QCommandLineParser. A new command is one entry of the table in
// commands.cpp and a Run function in a file of its own.
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace kvx::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the command could not do its work
inline constexpr int kExitUsage = 2;    // unknown command or option, bad value

struct Command {
  const char* Name;
  const char* Summary;  // one line for the tool's help
  // Gets the arguments after the program name: the command's name first, then its options.
  int (*Run)(const QStringList& arguments);
  // Given the same arguments, whether this run needs a QGuiApplication; null: never.
  bool (*NeedsGui)(const QStringList& arguments) = nullptr;
};

std::span<const Command> Commands();

// Runs the command named in arguments[1] (arguments[0] is the program).
int Dispatch(const QStringList& arguments);

// "korvex-cli <command>: <message>" (or "korvex-cli: <message>") on stderr, as one line.
void PrintError(const QString& context, const QString& message);

// What a command takes besides its options.
enum class Operands {
  None,
  One,        // exactly one (a file)
  OneOrMore,  // one or more (files)
};

// Parses a command's options. Returns an exit code when the command is done already (it printed
// its help, or the arguments were wrong and one error line went out), nullopt to go on. Operands
// are announced to the parser (for the help) by the command; this checks their number.
std::optional<int> ParseCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                    Operands operands = Operands::None);

// Whether the command line asks for something that draws text, which needs a QGuiApplication
// rather than a QCoreApplication. arguments[0] is the program.
bool NeedsGuiApplication(const QStringList& arguments);

}  // namespace kvx::cli
