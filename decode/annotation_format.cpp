/*
 * Turns decoded annotations into text lines in one of three formats. AnnotationsText writes the
 * format's header, then calls AppendLine for each annotation in order; AnnotationLine runs the
 * same AppendLine for a single annotation. Sample times come from SampleSeconds, which multiplies
 * the sample by the period to get nanoseconds. The helpers escape or quote fields so that one
 * annotation always stays on exactly one line.
 */
#include "decode/annotation_format.h"

#include "capture/seconds_text.h"

namespace kvx::decode {

namespace {

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

// A field quoted when it holds a comma, a quote or a line break, its quotes doubled.
void AppendCsvField(std::string& out, std::string_view field) {
  // A field with none of these characters is written bare, so "rx-data" stays rx-data.
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    // Each quote is doubled inside the quoted field: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

std::string JoinedTexts(const Annotation& annotation) {
  std::string joined;
  for (const std::string& text : annotation.Texts) {
    // The separator goes only between texts. An annotation with no texts gives an empty field, and
    // one with a single text gives that text alone.
    if (!joined.empty()) joined += " | ";
    joined += text;
  }
  return joined;
}

// A line break inside a text would end its annotation's line early.
std::string OneLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    if (c == '\n')
      line += "\\n";
    else if (c == '\r')
      line += "\\r";
    else
      line += c;
  }
  return line;
}

void AppendLine(std::string& out, const Annotation& a, std::uint32_t periodNs,
                AnnotationFormat format) {
  const std::string start = SampleSeconds(a.StartSample, periodNs);
  const std::string end = SampleSeconds(a.EndSample, periodNs);
  // When there are no texts, the text format ends the line right after "CLASS: ".
  const std::string longest = a.Texts.empty() ? std::string() : a.Texts.front();
  switch (format) {
    case AnnotationFormat::Text:
      out += start + '-' + end + ' ' + a.Decoder + ' ' + a.Class + ": " + OneLine(longest);
      break;
    case AnnotationFormat::Jsonl:
      out += "{\"decoder\":";
      AppendJsonString(out, a.Decoder);
      out += ",\"class\":";
      AppendJsonString(out, a.Class);
      out += ",\"start_sample\":" + std::to_string(a.StartSample);
      out += ",\"end_sample\":" + std::to_string(a.EndSample);
      out += ",\"start_s\":\"" + start + "\",\"end_s\":\"" + end + "\",\"texts\":[";
      for (std::size_t i = 0; i < a.Texts.size(); ++i) {
        if (i > 0) out += ',';
        AppendJsonString(out, a.Texts[i]);
      }
      out += "]}";
      break;
    case AnnotationFormat::Csv:
      AppendCsvField(out, a.Decoder);
      out += ',';
      AppendCsvField(out, a.Class);
      out += ',' + std::to_string(a.StartSample) + ',' + std::to_string(a.EndSample) + ',' + start +
             ',' + end + ',';
      AppendCsvField(out, JoinedTexts(a));
      break;
  }
  out += '\n';
}

}  // namespace

std::optional<AnnotationFormat> AnnotationFormatNamed(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "text") return AnnotationFormat::Text;
  if (lower == "jsonl") return AnnotationFormat::Jsonl;
  if (lower == "csv") return AnnotationFormat::Csv;
  return std::nullopt;
}

std::string SampleSeconds(std::uint64_t sample, std::uint32_t periodNs) {
  // The product is in nanoseconds: sample 118 at a 500 ns period gives 59000 ns.
  return SecondsText(sample * periodNs, SecondsDecimals(periodNs));
}

std::string AnnotationLine(const Annotation& annotation, std::uint32_t periodNs,
                           AnnotationFormat format) {
  std::string line;
  AppendLine(line, annotation, periodNs, format);
  return line;
}

std::string AnnotationsHeader(AnnotationFormat format) {
  return format == AnnotationFormat::Csv
             ? "decoder,class,start_sample,end_sample,start_s,end_s,texts\n"
             : "";
}

std::string AnnotationsText(std::span<const Annotation> annotations, std::uint32_t periodNs,
                            AnnotationFormat format) {
  std::string out = AnnotationsHeader(format);
  // An empty span yields the CSV header alone, or an empty string for the other formats.
  for (const Annotation& a : annotations) AppendLine(out, a, periodNs, format);
  return out;
}

}  // namespace kvx::decode
