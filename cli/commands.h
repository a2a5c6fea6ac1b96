#pragma once
// The subcommands of korvex-cli. A new command is one entry of the table in commands.cpp and a
// Run function in a file of its own that declares its CommandSyntax (command_line.h).
#include <QString>
#include <QStringList>

#include <span>

#include "cli/command_line.h"

namespace kvx::cli {

struct Command {
  const char* Name;
  const char* Summary;  // one line for the tool's help
  // Gets the arguments after the program name: the command's name first, then its options.
  int (*Run)(const QStringList& arguments);
  // Given the same arguments, whether this run needs a QGuiApplication; null: never.
  bool (*NeedsGui)(const QStringList& arguments) = nullptr;
};

std::span<const Command> Commands();

// The tool's own help: usage, commands, options, exit status.
QString ToolHelp();

// Runs the command named in arguments[1] (arguments[0] is the program).
int Dispatch(const QStringList& arguments);

// Whether the command line asks for something that draws text, which needs a QGuiApplication
// rather than a QCoreApplication. arguments[0] is the program.
bool NeedsGuiApplication(const QStringList& arguments);

}  // namespace kvx::cli
