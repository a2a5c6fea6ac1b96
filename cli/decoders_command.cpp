/*
 * Implements the `decoders` command. It parses the command line, starts the decode engine, takes
 * every decoder's description from AllDecoders and writes them all to standard output, either as
 * one indented JSON array or as a plain-text block per decoder. The JSON helpers turn each
 * DecoderInfo's strings, channels, options with their typed defaults and allowed values,
 * annotation classes and rows into nested objects. The text helpers render the same information in
 * a few lines each. AllDecoders is only asked once StartEngine has reported no failure.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>

#include "cli/command_line.h"
#include "cli/decode_command.h"
#include "cli/output_file.h"
#include "decode/decode_request.h"
#include "decode/engine.h"

namespace kvx::cli {

namespace {

using decode::DecoderChannel;
using decode::DecoderInfo;
using decode::DecoderOption;
using decode::OptionValue;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Tries the string alternative, then the 64-bit integer, and reads anything else as the double
// alternative. Text stays a JSON string, an integer goes in as a qint64, and a double as a JSON
// number.
QJsonValue JsonValue(const OptionValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return Text(*text);
  if (const auto* integer = std::get_if<std::int64_t>(&value))
    return QJsonValue(static_cast<qint64>(*integer));
  return std::get<double>(value);
}

// Keeps the channels' order; each becomes an object with its id, name and description.
QJsonArray JsonChannels(const std::vector<DecoderChannel>& channels) {
  QJsonArray list;
  for (const DecoderChannel& c : channels)
    list.append(QJsonObject{
        {"id", Text(c.Id)}, {"name", Text(c.Name)}, {"description", Text(c.Description)}});
  return list;
}

QJsonObject Json(const DecoderInfo& d) {
  QJsonArray inputs, outputs, options, classes, rows;
  for (const std::string& input : d.Inputs) inputs.append(Text(input));
  for (const std::string& output : d.Outputs) outputs.append(Text(output));
  for (const DecoderOption& o : d.Options) {
    QJsonArray values;
    for (const OptionValue& v : o.Values) values.append(JsonValue(v));
    options.append(
        QJsonObject{{"id", Text(o.Id)},
                    {"description", Text(o.Description)},
                    {"type", QString::fromLatin1(decode::TypeName(decode::TypeOf(o.Default)))},
                    {"default", JsonValue(o.Default)},
                    {"values", values}});
  }
  for (const decode::AnnotationClass& c : d.Classes)
    classes.append(QJsonObject{{"id", Text(c.Id)}, {"description", Text(c.Description)}});
  // A row names its classes by index into d.Classes. An index outside that range is skipped rather
  // than read, so a row can list fewer class ids than it has indices.
  for (const decode::AnnotationRow& r : d.Rows) {
    QJsonArray members;
    for (const int index : r.Classes)
      if (index >= 0 && index < static_cast<int>(d.Classes.size()))
        members.append(Text(d.Classes[static_cast<std::size_t>(index)].Id));
    rows.append(QJsonObject{
        {"id", Text(r.Id)}, {"description", Text(r.Description)}, {"classes", members}});
  }
  return QJsonObject{{"id", Text(d.Id)},
                     {"name", Text(d.Name)},
                     {"longname", Text(d.LongName)},
                     {"description", Text(d.Description)},
                     {"inputs", inputs},
                     {"outputs", outputs},
                     {"required_channels", JsonChannels(d.Required)},
                     {"optional_channels", JsonChannels(d.Optional)},
                     {"options", options},
                     {"classes", classes},
                     {"rows", rows}};
}

// Joins the channel ids with ", ". An empty list gives "-", so that "required: -" still shows on
// the line.
std::string ChannelsText(const std::vector<DecoderChannel>& channels) {
  std::string text;
  for (const DecoderChannel& c : channels) text += (text.empty() ? "" : ", ") + c.Id;
  return text.empty() ? "-" : text;
}

// A block per decoder: its id and long name, its input, channels and options with defaults.
std::string Text(const DecoderInfo& d) {
  // For example, a decoder with no required channels and optional ones a and b gets the line
  // "channels required: -; optional: a, b".
  std::string text = d.Id + "  " + d.LongName + ": " + d.Description + "\n";
  text += "  takes: ";
  // The inputs are joined by ", " with no separator before the first.
  for (std::size_t i = 0; i < d.Inputs.size(); ++i) text += (i > 0 ? ", " : "") + d.Inputs[i];
  text += "\n  channels required: " + ChannelsText(d.Required) +
          "; optional: " + ChannelsText(d.Optional) + "\n";
  for (const DecoderOption& o : d.Options) {
    text += "  option " + o.Id + "=" + decode::ValueText(o.Default) + " (" +
            decode::AllowedValuesText(o) + "): " + o.Description + "\n";
  }
  return text;
}

}  // namespace

int RunDecoders(const QStringList& arguments) {
  const QCommandLineOption json(QStringLiteral("json"),
                                QStringLiteral("One JSON array with an object per decoder."));
  const CommandSyntax syntax{
      QStringLiteral("decoders"),
      QStringLiteral("[--json]"),
      QStringLiteral("Lists the protocol decoders of the sigrok decoder library that decode "
                     "uses: id, long name and description, what each takes (logic: samples; "
                     "otherwise the output of the decoder below it), the channels it requires "
                     "and may take, its options with their defaults and the values allowed."),
      Operands::None,
      {},
      {json}};
  QCommandLineParser parser;
  // When ParseCommandLine returns a status, the run ends with it and nothing is listed.
  if (const std::optional<int> done = ParseCommandLine(parser, syntax, arguments)) return *done;
  // A non-empty text from StartEngine is its failure. It is reported through Fail, and AllDecoders
  // is not called.
  if (const std::string failure = decode::StartEngine(); !failure.empty())
    return Fail(syntax.Name, Text(failure));
  const std::vector<DecoderInfo> decoders = decode::AllDecoders();
  std::string out;
  if (parser.isSet(json)) {
    QJsonArray list;
    for (const DecoderInfo& d : decoders) list.append(Json(d));
    out = QJsonDocument(list).toJson(QJsonDocument::Indented).toStdString();
  } else {
    // The blocks follow each other directly; each one ends with its own newline.
    for (const DecoderInfo& d : decoders) out += Text(d);
  }
  // The status of writing to standard output is the command's exit status.
  return WriteStandardOutput(syntax.Name, out);
}

}  // namespace kvx::cli
