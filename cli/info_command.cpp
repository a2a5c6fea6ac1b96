/*
 * Reports on each capture file given, as text or as one JSON array, and ends with status 1 if any
 * file is not sound while still reporting every other file. ParseCommandLine settles the options
 * first, and a status it returns ends the run there.
 */
#include "cli/info_command.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <optional>
#include <string>

#include "cli/capture_check.h"
#include "cli/capture_info.h"
#include "cli/command_line.h"
#include "cli/output_file.h"

namespace kvx::cli {

int RunInfo(const QStringList& arguments) {
  const QCommandLineOption json(QStringLiteral("json"),
                                QStringLiteral("Write one JSON array, an object per file; a file "
                                               "that is not sound says why in \"problem\", "
                                               "one that cannot be read has only \"file\", "
                                               "\"sound\" and \"problem\"."));
  const CommandSyntax syntax{
      QStringLiteral("info"),
      QStringLiteral("[--json] FILE..."),
      QStringLiteral(
          "Shows what capture files hold: whether the check byte is sound, the sample count "
          "field (the buffer size the capture was taken with), the number of samples, the "
          "sampling frequency, the time the samples span and the trigger. Exit status 1 when a "
          "file is missing, cannot be read or is not sound; the other files are reported all "
          "the same."),
      Operands::OneOrMore,
      {{QStringLiteral("FILE..."), QStringLiteral("Capture files (.kvx).")}},
      {json}};
  QCommandLineParser parser;
  if (const std::optional<int> done = ParseCommandLine(parser, syntax, arguments)) return *done;

  int status = kExitOk;
  QJsonArray objects;
  std::string text;
  for (const QString& path : parser.positionalArguments()) {
    const CheckedFile file = CheckedFile::Read(path.toStdString());
    // One bad file sets the failing status, but the loop goes on so that every file is reported.
    if (file.Verdict() != FileVerdict::Sound) status = kExitFailure;
    // A file refused as too large counts as readable here, so it gets the full InfoJson or
    // InfoText rather than the error-only form.
    const bool unreadable = !file.WasRead() && file.Verdict() != FileVerdict::TooLarge;
    if (parser.isSet(json)) {
      // In JSON mode nothing goes to standard error; each problem is carried in its file's object.
      objects.append(unreadable ? InfoErrorJson(file) : InfoJson(file));
    } else {
      // Every file that lets the work down gets its line on standard error, as in the other
      // commands; what a read but unsound file holds is still shown.
      if (file.Verdict() != FileVerdict::Sound)
        PrintError(syntax.Name, QString::fromStdString(FileProblemText(file)));
      if (!unreadable) {
        // A blank line separates the reports of consecutive files.
        if (!text.empty()) text += '\n';
        text += InfoText(file);
      }
    }
  }
  if (parser.isSet(json))
    text = QJsonDocument(objects).toJson(QJsonDocument::Indented).toStdString();
  // A failed write to standard output overrides the files' status.
  if (WriteStandardOutput(syntax.Name, text) != kExitOk) return kExitFailure;
  return status;
}

}  // namespace kvx::cli
