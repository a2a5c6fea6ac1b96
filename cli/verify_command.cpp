#include "cli/verify_command.h"

#include <optional>

#include "cli/capture_check.h"
#include "cli/commands.h"

namespace kvx::cli {

int RunVerify(const QStringList& arguments) {
  const QString name = arguments.value(0);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Checks capture files whole: each must be there, readable, within the size limit and "
      "sound (its check byte matching). Silent when all are; one line per bad file otherwise, "
      "and exit status 1."));
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Capture files (.kvx)."),
                               QStringLiteral("FILE..."));
  if (const std::optional<int> done = ParseCommandLine(parser, arguments, Operands::OneOrMore))
    return *done;

  int status = kExitOk;
  for (const QString& path : parser.positionalArguments()) {
    const CheckedFile file = CheckedFile::Read(path.toStdString());
    if (file.Verdict() == FileVerdict::Sound) continue;
    PrintError(name, QStringLiteral("%1: %2").arg(path, QString::fromStdString(ProblemText(file))));
    status = kExitFailure;
  }
  return status;
}

}  // namespace kvx::cli
