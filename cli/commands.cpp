/*
 * Holds the table of korvex-cli's commands and routes a command line to one of them. Dispatch
 * answers help, version and a bad first word itself; otherwise it finds the command by its exact
 * name and passes it the arguments from that name on. ToolHelp builds the command list from the
 * same table, so a command added there also shows in the help. NeedsGuiApplication asks the
 * matching entry's NeedsGui hook.
 */
#include "cli/commands.h"

#include <optional>
#include <utility>
#include <vector>

#include "app/app_info.h"
#include "cli/capture_command.h"
#include "cli/decode_command.h"
#include "cli/export_command.h"
#include "cli/firmware_command.h"
#include "cli/info_command.h"
#include "cli/ports_command.h"
#include "cli/simulate_command.h"
#include "cli/verify_command.h"

namespace kvx::cli {

namespace {

// The help lists the commands in this order; export is the only entry with a NeedsGui hook, so
// only export can ask for a QGuiApplication.
constexpr Command kCommands[] = {
    {"info", "Show what capture files hold: check, samples, frequency, trigger.", RunInfo},
    {"verify", "Check capture files; silent when all are sound.", RunVerify},
    {"export", "Write a capture as VCD, CSV, a sigrok session or a PNG of its diagram.", RunExport,
     ExportNeedsGui},
    {"capture", "Take one capture from the analyser and save it.", RunCapture},
    {"ports", "List the serial devices and what COM1 to COM4 stand for.", RunPorts},
    {"simulate", "Run a simulated analyser on a pseudo-terminal.", RunSimulate},
    {"decoders", "List the protocol decoders, their channels and options.", RunDecoders},
    {"decode", "Decode a capture with protocol decoders (UART, SPI, I2C...).", RunDecode},
    {"firmware", "Write the firmware that makes a Raspberry Pi Pico an analyser.", RunFirmware},
};

QString Program() { return QString::fromLatin1(kCliProgramName); }

const QString kToolUsage = QStringLiteral("COMMAND [options] [arguments]");

// Matching is exact and case-sensitive, unlike option values; a name that is not in kCommands
// gives null.
const Command* FindCommand(const QString& name) {
  for (const Command& command : kCommands)
    if (name == QLatin1String(command.Name)) return &command;
  return nullptr;
}

bool IsHelpOption(const QString& word) {
  return word == QLatin1String("-h") || word == QLatin1String("--help");
}

}  // namespace

std::span<const Command> Commands() { return kCommands; }

QString ToolHelp() {
  QString text = QStringLiteral(
                     "Usage: %1 %2\n"
                     "  or:  %1 COMMAND --help\n"
                     "  or:  %1 --help | --version\n\n")
                     .arg(Program(), kToolUsage);
  // This text is wrapped at a fixed 79 columns, while CommandHelp wraps a command's help at
  // kHelpWidth.
  text += Wrapped(QStringLiteral("The command-line companion of %1, the desktop client for an "
                                 "eight-channel logic analyser on a serial port: inspects, "
                                 "verifies, decodes and exports capture files (.kvx), takes "
                                 "captures without a window, and runs a simulated analyser.")
                      .arg(QString::fromLatin1(kProductName)),
                  79);
  std::vector<std::pair<QString, QString>> commands;
  for (const Command& command : kCommands)
    commands.emplace_back(QString::fromLatin1(command.Name), QString::fromLatin1(command.Summary));
  // help has no table entry, because Dispatch answers it, so it is added to the list here.
  commands.emplace_back(
      QStringLiteral("help"),
      QStringLiteral("Show this help, or a command's: '%1 help COMMAND'.").arg(Program()));
  text += QStringLiteral("\nCommands:\n") + ListedEntries(commands);
  text += QStringLiteral("\nOptions:\n") +
          ListedEntries({{QStringLiteral("-h, --help"),
                          QStringLiteral("Show this help; '%1 COMMAND --help' shows a command's.")
                              .arg(Program())},
                         {QStringLiteral("-V, --version"), QStringLiteral("Show the version.")}});
  // 130 and 143 are kExitSignalBase plus SIGINT's 2 and SIGTERM's 15.
  text += QStringLiteral("\nExit status:\n") +
          ListedEntries({{QStringLiteral("0"), QStringLiteral("Done.")},
                         {QStringLiteral("1"),
                          QStringLiteral("The work failed: an input file missing, unreadable or "
                                         "not sound, an output that cannot be written, a device "
                                         "error. One line on standard error says what.")},
                         {QStringLiteral("2"),
                          QStringLiteral("The command line is wrong: an unknown command or "
                                         "option, a bad value, a missing or extra argument, a "
                                         "range that does not fit the capture, an output that "
                                         "exists without --force. One line on standard error "
                                         "says what.")},
                         {QStringLiteral("130, 143"),
                          QStringLiteral("A capture or a decode stopped by SIGINT or SIGTERM; "
                                         "nothing saved.")}});
  return text;
}

bool NeedsGuiApplication(const QStringList& arguments) {
  // Without a command word only usage text or an error line follows, and neither needs a GUI.
  if (arguments.size() < 2) return false;
  const Command* command = FindCommand(arguments.at(1));
  // The hook gets the arguments from the command's name on, as Run does.
  return command != nullptr && command->NeedsGui != nullptr && command->NeedsGui(arguments.mid(1));
}

int Dispatch(const QStringList& arguments) {
  // A bare program name prints the usage line first, then the error with its pointer to the tool's
  // help.
  if (arguments.size() < 2) {
    PrintErr(QStringLiteral("Usage: %1 %2\n").arg(Program(), kToolUsage));
    return UsageError({}, QStringLiteral("no COMMAND given"));
  }
  const QString first = arguments.at(1);
  // What the tool itself answers takes nothing more than "help COMMAND" or "help --help".
  const auto refuseFrom = [&](qsizetype extra) -> std::optional<int> {
    if (arguments.size() <= extra) return std::nullopt;
    return UsageError({}, QStringLiteral("unexpected argument '%1'").arg(arguments.at(extra)));
  };
  if (IsHelpOption(first) || first == QLatin1String("help")) {
    // "help COMMAND" runs that command with --help, so its help comes from its own CommandSyntax;
    // "help a b" is refused before the topic is looked up.
    if (arguments.size() > 2 && first == QLatin1String("help")) {
      const QString& topic = arguments.at(2);
      if (const std::optional<int> refused = refuseFrom(3)) return *refused;
      if (const Command* command = FindCommand(topic))
        return command->Run(QStringList{topic, QStringLiteral("--help")});
      // "help help" and "help -h" ask for help about help: the tool's own.
      if (!IsHelpOption(topic) && topic != QLatin1String("help"))
        return UsageError(
            {}, (topic.startsWith(QLatin1Char('-')) ? QStringLiteral("unknown option '%1'")
                                                    : QStringLiteral("unknown command '%1'"))
                    .arg(topic));
    } else if (const std::optional<int> refused = refuseFrom(2)) {
      return *refused;
    }
    // Reached for -h, --help, a bare help, and "help help" or "help -h".
    PrintOut(ToolHelp());
    return kExitOk;
  }
  if (first == QLatin1String("-V") || first == QLatin1String("--version")) {
    if (const std::optional<int> refused = refuseFrom(2)) return *refused;
    PrintOut(QStringLiteral("%1 %2\n").arg(Program(), QString::fromLatin1(kVersion)));
    return kExitOk;
  }
  // Any other word starting with a dash is an unknown option of the tool itself, because a
  // command's options come after the command's name.
  if (first.startsWith(QLatin1Char('-')))
    return UsageError({}, QStringLiteral("unknown option '%1'").arg(first));
  const Command* command = FindCommand(first);
  if (command == nullptr) return UsageError({}, QStringLiteral("unknown command '%1'").arg(first));
  // The command gets its own name as arguments[0], which ParseCommandLine replaces with the
  // program's name before Qt's parser sees it.
  return command->Run(arguments.mid(1));
}

}  // namespace kvx::cli
