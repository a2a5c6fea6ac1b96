/*
 * Checks every capture file named on the command line and prints one line for each file that is
 * not sound.
 */
#include "cli/verify_command.h"

#include <optional>

#include "cli/capture_check.h"
#include "cli/command_line.h"

namespace kvx::cli {

int RunVerify(const QStringList& arguments) {
  const CommandSyntax syntax{
      QStringLiteral("verify"),
      QStringLiteral("FILE..."),
      QStringLiteral("Checks capture files whole: each must be there, readable, within the size "
                     "limit and sound (its check byte matching). Silent when all are; one line "
                     "per bad file otherwise, and exit status 1."),
      Operands::OneOrMore,
      {{QStringLiteral("FILE..."), QStringLiteral("Capture files (.kvx).")}},
      {}};
  QCommandLineParser parser;
  if (const std::optional<int> done = ParseCommandLine(parser, syntax, arguments)) return *done;

  int status = kExitOk;
  // Every file is checked even after one has failed.
  for (const QString& path : parser.positionalArguments()) {
    const CheckedFile file = CheckedFile::Read(path.toStdString());
    if (file.Verdict() == FileVerdict::Sound) continue;
    // Once any file fails, status holds Fail's return for the rest of the loop, because a sound
    // file never resets it.
    status = Fail(syntax.Name, QString::fromStdString(FileProblemText(file)));
  }
  return status;
}

}  // namespace kvx::cli
