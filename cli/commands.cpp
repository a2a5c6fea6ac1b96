#include "cli/commands.h"

#include <cstdio>

#include "app/app_info.h"
#include "cli/simulate_command.h"

namespace kvx::cli {

namespace {

constexpr char kProgram[] = "korvex-cli";

constexpr Command kCommands[] = {
    {"simulate", "Run a simulated analyser on a pseudo-terminal.", RunSimulate},
};

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

QString ToolHelp() {
  QString text = QStringLiteral("Usage: %1 <command> [options]\n\n").arg(kProgram);
  text += QStringLiteral("The command-line companion of %1.\n\nCommands:\n").arg(kProductName);
  for (const Command& command : kCommands)
    text += QStringLiteral("  %1  %2\n").arg(QString::fromLatin1(command.Name), -10).arg(command.Summary);
  text += QStringLiteral("\nOptions:\n  -h, --help     Show this help, or a command's with "
                         "'<command> --help'.\n  -v, --version  Show the version.\n");
  return text;
}

const Command* FindCommand(const QString& name) {
  for (const Command& command : kCommands)
    if (name == QLatin1String(command.Name)) return &command;
  return nullptr;
}

}  // namespace

std::span<const Command> Commands() { return kCommands; }

void PrintError(const QString& context, const QString& message) {
  QString line = QString::fromLatin1(kProgram);
  if (!context.isEmpty()) line += QLatin1Char(' ') + context;
  line += QStringLiteral(": ") + QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '));
  Print(stderr, line + QLatin1Char('\n'));
}

std::optional<int> ParseCommandLine(QCommandLineParser& parser, const QStringList& arguments) {
  const QString name = arguments.value(0);
  // Not addHelpOption: that also brings --help-all, about Qt's own options, which this tool has
  // no use for.
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Show this help."));
  parser.addOption(help);
  // QCommandLineParser takes the first argument for the program's name.
  if (!parser.parse(QStringList{QString::fromLatin1(kProgram)} + arguments.mid(1))) {
    PrintError(name, parser.errorText());
    return kExitUsage;
  }
  if (parser.isSet(help)) {
    QString text = parser.helpText();
    // The parser names only the program; the usage line should name the command too.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    text.replace(0, lineEnd, QStringLiteral("Usage: %1 %2 [options]").arg(kProgram, name));
    Print(stdout, text);
    return kExitOk;
  }
  if (!parser.positionalArguments().isEmpty()) {
    PrintError(name, QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    return kExitUsage;
  }
  return std::nullopt;
}

int Dispatch(const QStringList& arguments) {
  if (arguments.size() < 2) {
    Print(stderr, ToolHelp());
    return kExitUsage;
  }
  const QString first = arguments.at(1);
  if (first == QLatin1String("-h") || first == QLatin1String("--help") ||
      first == QLatin1String("help")) {
    if (arguments.size() > 2 && first == QLatin1String("help")) {
      if (const Command* command = FindCommand(arguments.at(2)))
        return command->Run(QStringList{arguments.at(2), QStringLiteral("--help")});
      PrintError({}, QStringLiteral("unknown command '%1' (see %2 --help)").arg(arguments.at(2), kProgram));
      return kExitUsage;
    }
    Print(stdout, ToolHelp());
    return kExitOk;
  }
  if (first == QLatin1String("-v") || first == QLatin1String("--version")) {
    Print(stdout, QString::fromLatin1(kVersion) + QLatin1Char('\n'));
    return kExitOk;
  }
  if (first.startsWith(QLatin1Char('-'))) {
    PrintError({}, QStringLiteral("unknown option '%1' (see %2 --help)").arg(first, kProgram));
    return kExitUsage;
  }
  const Command* command = FindCommand(first);
  if (command == nullptr) {
    PrintError({}, QStringLiteral("unknown command '%1' (see %2 --help)").arg(first, kProgram));
    return kExitUsage;
  }
  return command->Run(arguments.mid(1));
}

}  // namespace kvx::cli
