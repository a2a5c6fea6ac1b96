#include "cli/commands.h"

#include <cstdio>

#include "app/app_info.h"
#include "cli/capture_command.h"
#include "cli/decode_command.h"
#include "cli/export_command.h"
#include "cli/info_command.h"
#include "cli/simulate_command.h"
#include "cli/verify_command.h"

namespace kvx::cli {

namespace {

constexpr const char* kProgram = kCliProgramName;

constexpr Command kCommands[] = {
    {"info", "Show what capture files hold: check, samples, frequency, trigger.", RunInfo},
    {"verify", "Check capture files; silent when all are sound.", RunVerify},
    {"export", "Write a capture as VCD, CSV, a sigrok session or a PNG of its diagram.", RunExport,
     ExportNeedsGui},
    {"capture", "Take one capture from the analyser and save it.", RunCapture},
    {"simulate", "Run a simulated analyser on a pseudo-terminal.", RunSimulate},
    {"decoders", "List the protocol decoders, their channels and options.", RunDecoders},
    {"decode", "Decode a capture with protocol decoders (UART, SPI, I2C...).", RunDecode},
};

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

QString ToolHelp() {
  QString text = QStringLiteral("Usage: %1 <command> [options]\n\n").arg(kProgram);
  text += QStringLiteral("The command-line companion of %1.\n\nCommands:\n").arg(kProductName);
  for (const Command& command : kCommands)
    text += QStringLiteral("  %1  %2\n")
                .arg(QString::fromLatin1(command.Name), -10)
                .arg(command.Summary);
  text += QStringLiteral(
      "\nOptions:\n  -h, --help     Show this help, or a command's with "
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

std::optional<int> ParseCommandLine(QCommandLineParser& parser, const QStringList& arguments,
                                    Operands operands) {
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
  const QStringList operandsGiven = parser.positionalArguments();
  const qsizetype allowed = operands == Operands::None ? 0 : operands == Operands::One ? 1 : -1;
  if (allowed >= 0 && operandsGiven.size() > allowed) {
    PrintError(name, QStringLiteral("unexpected argument '%1'").arg(operandsGiven.at(allowed)));
    return kExitUsage;
  }
  if (operands != Operands::None && operandsGiven.isEmpty()) {
    PrintError(name, QStringLiteral("no file given (see %1 %2 --help)").arg(kProgram, name));
    return kExitUsage;
  }
  return std::nullopt;
}

bool NeedsGuiApplication(const QStringList& arguments) {
  if (arguments.size() < 2) return false;
  const Command* command = FindCommand(arguments.at(1));
  return command != nullptr && command->NeedsGui != nullptr && command->NeedsGui(arguments.mid(1));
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
      PrintError(
          {},
          QStringLiteral("unknown command '%1' (see %2 --help)").arg(arguments.at(2), kProgram));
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
