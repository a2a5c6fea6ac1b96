/*
 * Builds what `info` prints about a capture file, both as text lines and as a JSON object, from
 * the same CheckedFile. A stored number is turned into a name only when it is in range; otherwise
 * it becomes "unknown (n)" in text and null in JSON. An unsound file gets only its problem, in
 * ProblemText's words, without the parsed fields.
 */
#include "cli/capture_info.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QString>

#include <optional>

#include "cursors/readouts.h"
#include "settings/capture_settings.h"

namespace kvx::cli {

namespace {

// 0 is L and 1 is H; anything else stays a number, so 2 gives "unknown (2)".
std::string LevelWord(std::int32_t level) {
  if (level == 0) return std::string(1, kLowLetter);
  if (level == 1) return std::string(1, kHighLetter);
  return UnknownValueText(level);
}

// Works like LevelWord with the edge's words: 2 gives "edge unknown (2)".
std::string EdgeWord(std::int32_t level) {
  if (level == 0) return std::string(kFallingWord);
  if (level == 1) return std::string(kRisingWord);
  return "edge " + UnknownValueText(level);
}

QJsonValue OptionalText(const char* text) {
  return text == nullptr ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromLatin1(text));
}

// Null past the end of the table, so that callers report it as unknown or null.
const char* FrequencyName(std::uint8_t index) {
  return index < kFrequencyCount ? kFrequencyNames[index] : nullptr;
}

const char* TriggerModeName(std::uint8_t mode) {
  return mode < kTriggerModeCount ? kTriggerModeNames[mode] : nullptr;
}

TriggerPattern PatternOf(const ParsedCapture& parsed) {
  return TriggerPattern{parsed.TriggerLevels, parsed.EdgeChannel};
}

// Pads the label and its colon to 15 characters after two spaces, so every value starts at column
// 17; "sound" is followed by 9 spaces. A label must have at most 14 characters.
void AddLine(std::string& text, std::string_view label, const std::string& value) {
  text += "  ";
  text += label;
  text += ':';
  text.append(14 - label.size(), ' ');
  text += value;
  text += '\n';
}

}  // namespace

std::string UnknownValueText(std::int64_t value) {
  return "unknown (" + std::to_string(value) + ")";
}

std::string FrequencyDescription(std::uint8_t frequencyIndex) {
  const char* name = FrequencyName(frequencyIndex);
  return name != nullptr ? std::string(name) : UnknownValueText(frequencyIndex);
}

std::string TriggerDescription(std::uint8_t triggerMode, const TriggerPattern& pattern) {
  const char* name = TriggerModeName(triggerMode);
  if (name == nullptr) return UnknownValueText(triggerMode);
  std::string text = name;
  // Auto CMP lists all eight levels in channel order, Auto EDGE gives only the edge channel's
  // level, and other known modes add nothing.
  switch (triggerMode) {
    case AutoCmp:
      text += ':';
      for (const std::int32_t level : pattern.TriggerLevels) text += ' ' + LevelWord(level);
      break;
    case AutoEdge:
      text += ": channel ";
      // The channel is stored from 0 and shown from 1: index 4 with level 1 gives "channel 5
      // rising". An index outside 0 to kChannelCount-1 is shown as unknown.
      if (pattern.EdgeChannel < 0 || pattern.EdgeChannel >= kChannelCount) {
        text += UnknownValueText(pattern.EdgeChannel);
      } else {
        text += std::to_string(pattern.EdgeChannel + 1) + ' ' +
                EdgeWord(pattern.TriggerLevels[static_cast<std::size_t>(pattern.EdgeChannel)]);
      }
      break;
    default: break;
  }
  return text;
}

std::string DurationDescription(std::size_t sampleCount, std::uint8_t frequencyIndex) {
  // Without a sampling period the time cannot be worked out.
  if (!SamplePeriodNs(frequencyIndex)) return "unknown";
  // A cursor at the end of the last sample would read this time.
  return TimeText(static_cast<std::int32_t>(sampleCount), frequencyIndex, 1, ".");
}

std::string InfoText(const CheckedFile& file) {
  std::string text = file.Path() + '\n';
  const ParsedCapture parsed = file.Parsed();
  if (!parsed.Sound) {
    // An unsound file gets only this line, with its problem: "sound: no, too short (...)".
    AddLine(text, "sound", "no, " + ProblemText(file));
    return text;
  }
  AddLine(text, "sound", "yes");
  // "sample count" is the header's field as stored; "samples" is the number of samples parsed from
  // the file.
  AddLine(text, "sample count", std::to_string(parsed.SampleCount));
  AddLine(text, "samples", std::to_string(parsed.Samples.size()));
  std::string frequency = FrequencyDescription(parsed.FrequencyIndex);
  // A 2MHz frequency gets " (a sample every 500 ns)", and an unknown index gets no period.
  if (const std::optional<std::uint32_t> period = SamplePeriodNs(parsed.FrequencyIndex))
    frequency += " (a sample every " + std::to_string(*period) + " ns)";
  AddLine(text, "frequency", frequency);
  AddLine(text, "duration", DurationDescription(parsed.Samples.size(), parsed.FrequencyIndex));
  AddLine(text, "trigger", TriggerDescription(parsed.TriggerMode, PatternOf(parsed)));
  return text;
}

QJsonObject InfoJson(const CheckedFile& file) {
  QJsonObject object;
  object.insert(QStringLiteral("file"), QString::fromStdString(file.Path()));
  const ParsedCapture parsed = file.Parsed();
  object.insert(QStringLiteral("sound"), parsed.Sound);
  object.insert(QStringLiteral("problem"),
                parsed.Sound ? QJsonValue(QJsonValue::Null)
                             : QJsonValue(QString::fromStdString(ProblemText(file))));
  // A TooShort or NotSound file still reports its size; a file that was never read gets null.
  object.insert(QStringLiteral("size_bytes"),
                file.WasRead() ? QJsonValue(static_cast<qint64>(file.Bytes().size()))
                               : QJsonValue(QJsonValue::Null));
  // The parsed fields are left out for an unsound file rather than set to null.
  if (!parsed.Sound) return object;

  // The qint64 keeps sampleCount * period in 64 bits: 1024 samples of 500 ns give 512000.
  const auto sampleCount = static_cast<qint64>(parsed.Samples.size());
  object.insert(QStringLiteral("sample_count_field"), parsed.SampleCount);
  object.insert(QStringLiteral("samples"), sampleCount);
  object.insert(QStringLiteral("frequency_index"), parsed.FrequencyIndex);
  object.insert(QStringLiteral("frequency"), OptionalText(FrequencyName(parsed.FrequencyIndex)));
  const std::optional<std::uint32_t> period = SamplePeriodNs(parsed.FrequencyIndex);
  object.insert(QStringLiteral("sample_period_ns"),
                period ? QJsonValue(static_cast<qint64>(*period)) : QJsonValue(QJsonValue::Null));
  // At most 2^20 samples of 500000 ns: far inside the integers a JSON number holds exactly.
  object.insert(QStringLiteral("duration_ns"),
                period ? QJsonValue(sampleCount * *period) : QJsonValue(QJsonValue::Null));
  object.insert(QStringLiteral("trigger_mode"), parsed.TriggerMode);
  object.insert(QStringLiteral("trigger_mode_name"),
                OptionalText(TriggerModeName(parsed.TriggerMode)));
  object.insert(QStringLiteral("trigger"),
                QString::fromStdString(TriggerDescription(parsed.TriggerMode, PatternOf(parsed))));
  QJsonArray levels;
  for (const std::int32_t level : parsed.TriggerLevels) levels.append(level);
  object.insert(QStringLiteral("trigger_levels"), levels);
  object.insert(QStringLiteral("edge_channel_index"), parsed.EdgeChannel);
  return object;
}

// Unlike InfoJson, this has no size_bytes key, since nothing was read.
QJsonObject InfoErrorJson(const CheckedFile& file) {
  return QJsonObject{{QStringLiteral("file"), QString::fromStdString(file.Path())},
                     {QStringLiteral("sound"), false},
                     {QStringLiteral("problem"), QString::fromStdString(ProblemText(file))}};
}

}  // namespace kvx::cli
