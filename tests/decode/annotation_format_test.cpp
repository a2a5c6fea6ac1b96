// The three ways annotations are written out.
#include <gtest/gtest.h>

#include "decode/annotation_format.h"

namespace kvx::decode {
namespace {

// Fields in the order the outputs show them: decoder, class, a number none of these outputs write,
// start and end sample, then the texts.
const Annotation kAnnotations[] = {
    {"uart", "rx-data", 0, 118, 257, {"55"}},
    {"i2c", "data-write", 7, 250, 410, {"Data write: 12", "DW: 12", "12"}},
    {"test", "odd", 1, 0, 1, {"a \"quoted\", comma", "line\nbreak\\"}},
};

TEST(AnnotationFormat, TextJsonLinesAndCsv) {
  // The second argument is nanoseconds per sample: 118 × 500 ns = 0.0000590 s. Text writes only
  // the first text. The decimals shrink as the period grows: 7 at 500, 6 at 5000, 5 at 50000, 4 at
  // 500000.
  EXPECT_EQ(AnnotationsText(kAnnotations, 500, AnnotationFormat::Text),
            "0.0000590-0.0001285 uart rx-data: 55\n"
            "0.0001250-0.0002050 i2c data-write: Data write: 12\n"
            "0.0000000-0.0000005 test odd: a \"quoted\", comma\n");
  EXPECT_EQ(AnnotationsText(std::span(kAnnotations).first(1), 500000, AnnotationFormat::Jsonl),
            "{\"decoder\":\"uart\",\"class\":\"rx-data\",\"start_sample\":118,\"end_sample\":257,"
            "\"start_s\":\"0.0590\",\"end_s\":\"0.1285\",\"texts\":[\"55\"]}\n");
  EXPECT_EQ(AnnotationsText(std::span(kAnnotations).last(1), 5000, AnnotationFormat::Jsonl),
            "{\"decoder\":\"test\",\"class\":\"odd\",\"start_sample\":0,\"end_sample\":1,"
            "\"start_s\":\"0.000000\",\"end_s\":\"0.000005\",\"texts\":[\"a \\\"quoted\\\", "
            "comma\",\"line\\u000abreak\\\\\"]}\n");
  // CSV joins all texts with " | " and quotes a field that holds a quote, comma or line break,
  // doubling the quotes inside.
  EXPECT_EQ(AnnotationsText(kAnnotations, 50000, AnnotationFormat::Csv),
            "decoder,class,start_sample,end_sample,start_s,end_s,texts\n"
            "uart,rx-data,118,257,0.00590,0.01285,55\n"
            "i2c,data-write,250,410,0.01250,0.02050,Data write: 12 | DW: 12 | 12\n"
            "test,odd,0,1,0.00000,0.00005,\"a \"\"quoted\"\", comma | line\nbreak\\\"\n");
  // With nothing to write, CSV still has its header and JSON Lines is empty.
  EXPECT_EQ(AnnotationsText({}, 500, AnnotationFormat::Csv),
            "decoder,class,start_sample,end_sample,start_s,end_s,texts\n");
  EXPECT_EQ(AnnotationsText({}, 500, AnnotationFormat::Jsonl), "");
}

// One annotation is one line of text, whatever its texts hold; the other formats quote.
TEST(AnnotationFormat, ALineBreakInATextStaysInItsLine) {
  const Annotation broken{"test", "lines", 2, 1, 2, {"first\nsecond\r\nthird", "short"}};
  // Text keeps only the first text and writes its line feed and carriage return as backslash
  // escapes.
  EXPECT_EQ(AnnotationLine(broken, 500, AnnotationFormat::Text),
            "0.0000005-0.0000010 test lines: first\\nsecond\\r\\nthird\n");
  // For a single annotation, header plus one line must equal the whole text in every format.
  for (const AnnotationFormat format :
       {AnnotationFormat::Text, AnnotationFormat::Jsonl, AnnotationFormat::Csv})
    EXPECT_EQ(AnnotationsHeader(format) + AnnotationLine(broken, 500, format),
              AnnotationsText(std::span(&broken, 1), 500, format));
}

// Names match whatever their case; "json" names no format.
TEST(AnnotationFormat, Names) {
  EXPECT_EQ(AnnotationFormatNamed("JSONL"), AnnotationFormat::Jsonl);
  EXPECT_EQ(AnnotationFormatNamed("Csv"), AnnotationFormat::Csv);
  EXPECT_EQ(AnnotationFormatNamed("text"), AnnotationFormat::Text);
  EXPECT_FALSE(AnnotationFormatNamed("json"));
}

}  // namespace
}  // namespace kvx::decode
