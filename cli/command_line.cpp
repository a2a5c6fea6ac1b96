#include "cli/command_line.h"

#include <algorithm>
#include <cstdio>

#include "app/app_info.h"

namespace kvx::cli {

namespace {

QString Program() { return QString::fromLatin1(kCliProgramName); }

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
  std::fflush(stream);
}

// "-f, --format <vcd|csv|png>" or "    --json": long names line up whether or not a short one
// comes first.
QString OptionName(const QCommandLineOption& option) {
  QString shortName, longName;
  for (const QString& name : option.names()) {
    if (name.size() == 1)
      shortName = QLatin1Char('-') + name;
    else if (longName.isEmpty())
      longName = QStringLiteral("--") + name;
  }
  QString text = shortName.isEmpty() ? QStringLiteral("    ") : shortName + QStringLiteral(", ");
  text += longName.isEmpty() ? shortName : longName;
  if (!option.valueName().isEmpty()) text += QStringLiteral(" <%1>").arg(option.valueName());
  return text;
}

// The word an unknown option was typed as, up to any "=VALUE": Qt's parser names it without
// its dashes ("zap" for "--zap", "V" for "-V"), which leaves the user to guess which they typed.
QString TypedOption(const QStringList& words, const QString& name) {
  for (const QString& word : words) {
    if (word == QLatin1String("--")) break;
    if (!word.startsWith(QLatin1Char('-')) || word.size() < 2) continue;
    const QString typed = word.section(QLatin1Char('='), 0, 0);
    if (typed.startsWith(QLatin1String("--")) ? typed.mid(2) == name
                                              : name.size() == 1 && typed.contains(name))
      return typed;
  }
  return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Qt's parser says "Unknown option 'zap'."; this tool's lines start in lower case, end without
// a full stop and quote an option as it was typed.
QString ParserErrorText(const QCommandLineParser& parser, const QStringList& words) {
  if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
    return QStringLiteral("unknown option '%1'").arg(TypedOption(words, unknown.first()));
  QString text = parser.errorText();
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  if (!text.isEmpty()) text[0] = text.at(0).toLower();
  return text;
}

}  // namespace

void PrintError(const QString& command, const QString& message) {
  QString line = Program() + QStringLiteral(": ");
  if (!command.isEmpty()) line += command + QStringLiteral(": ");
  line += QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '));
  Print(stderr, line + QLatin1Char('\n'));
}

QString SeeHelpText(const QString& command) {
  return QStringLiteral("(see %1 %2--help)")
      .arg(Program(), command.isEmpty() ? QString() : command + QLatin1Char(' '));
}

int Fail(const QString& command, const QString& message, int exitCode) {
  // A command line that is wrong always points to the help that says how it is right; a message
  // that ends in a remark in parentheses takes the pointer into them.
  if (exitCode == kExitUsage && !message.endsWith(QLatin1String("--help)"))) {
    const QString see = SeeHelpText(command);
    if (message.endsWith(QLatin1Char(')')))
      PrintError(command, message.chopped(1) + QStringLiteral("; ") + see.mid(1));
    else
      PrintError(command, message + QLatin1Char(' ') + see);
  } else {
    PrintError(command, message);
  }
  return exitCode;
}

QString BadValueText(const QString& option, const QString& expected, const QString& given) {
  return QStringLiteral("%1 must be %2, not '%3'").arg(option, expected, given);
}

void PrintOut(const QString& text) { Print(stdout, text); }
void PrintErr(const QString& text) { Print(stderr, text); }

QString CommandHelp(const CommandSyntax& syntax) {
  QString text =
      QStringLiteral("Usage: %1 %2 %3\n").arg(Program(), syntax.Name, syntax.Usage).trimmed();
  text += QStringLiteral("\n\n") + Wrapped(syntax.Description, kHelpWidth);
  if (!syntax.Arguments.empty()) {
    std::vector<std::pair<QString, QString>> entries;
    for (const Operand& operand : syntax.Arguments)
      entries.emplace_back(operand.Name, operand.Description);
    text += QStringLiteral("\nArguments:\n") + ListedEntries(entries);
  }
  std::vector<std::pair<QString, QString>> entries;
  for (const QCommandLineOption& option : syntax.Options)
    entries.emplace_back(OptionName(option), option.description());
  entries.emplace_back(QStringLiteral("-h, --help"), QStringLiteral("Show this help."));
  text += QStringLiteral("\nOptions:\n") + ListedEntries(entries);
  return text;
}

std::optional<int> ParseCommandLine(QCommandLineParser& parser, const CommandSyntax& syntax,
                                    const QStringList& arguments) {
  // Not addHelpOption: that also brings --help-all, about Qt's own options, which this tool has
  // no use for.
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  parser.addOptions(QList<QCommandLineOption>(syntax.Options.begin(), syntax.Options.end()));
  parser.addOption(help);
  // QCommandLineParser takes the first argument for the program's name.
  if (!parser.parse(QStringList{Program()} + arguments.mid(1)))
    return UsageError(syntax.Name, ParserErrorText(parser, arguments.mid(1)));
  // A word too many is refused even beside --help, as an unknown option is.
  const QStringList operands = parser.positionalArguments();
  const qsizetype allowed = syntax.Count == Operands::None        ? 0
                            : syntax.Count == Operands::OneOrMore ? -1
                                                                  : 1;
  if (allowed >= 0 && operands.size() > allowed)
    return UsageError(syntax.Name,
                      QStringLiteral("unexpected argument '%1'").arg(operands.at(allowed)));
  if (parser.isSet(help)) {
    PrintOut(CommandHelp(syntax));
    return kExitOk;
  }
  if ((syntax.Count == Operands::One || syntax.Count == Operands::OneOrMore) &&
      operands.isEmpty()) {
    const QString what = syntax.Arguments.empty()
                             ? QStringLiteral("argument")
                             : QString(syntax.Arguments.front().Name).remove(QStringLiteral("..."));
    return UsageError(syntax.Name, QStringLiteral("no %1 given").arg(what));
  }
  return std::nullopt;
}

}  // namespace kvx::cli
