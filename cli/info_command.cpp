#include "cli/info_command.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>
#include <string>

#include "cli/capture_check.h"
#include "cli/capture_info.h"
#include "cli/commands.h"
#include "cli/output_file.h"

namespace kvx::cli {

int RunInfo(const QStringList& arguments) {
  const QString name = arguments.value(0);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Shows what capture files hold: whether the check byte is sound, the sample count field "
      "(the buffer size the capture was taken with), the number of samples, the sampling "
      "frequency, the time the samples span and the trigger. Exit status 1 when a file is not "
      "sound, 2 when one is missing or cannot be read."));
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Capture files (.kvx)."),
                               QStringLiteral("FILE..."));
  const QCommandLineOption json(QStringLiteral("json"),
                                QStringLiteral("Write one JSON array, an object per file."));
  parser.addOption(json);
  if (const std::optional<int> done = ParseCommandLine(parser, arguments, Operands::OneOrMore))
    return *done;

  int status = kExitOk;
  QJsonArray objects;
  std::string text;
  for (const QString& path : parser.positionalArguments()) {
    const CheckedFile file = CheckedFile::Read(path.toStdString());
    if (!file.WasRead() && file.Verdict() != FileVerdict::TooLarge) {
      PrintError(name,
                 QStringLiteral("%1: %2").arg(path, QString::fromStdString(ProblemText(file))));
      status = kExitUsage;
      continue;
    }
    if (file.Verdict() != FileVerdict::Sound && status == kExitOk) status = kExitFailure;
    if (parser.isSet(json)) {
      objects.append(InfoJson(file));
    } else {
      if (!text.empty()) text += '\n';
      text += InfoText(file);
    }
  }
  if (parser.isSet(json))
    text = QJsonDocument(objects).toJson(QJsonDocument::Indented).toStdString();
  if (WriteStandardOutput(name, text) != kExitOk) return kExitFailure;
  return status;
}

}  // namespace kvx::cli
