#pragma once
// Decoded annotations as text for people and for programs. Times are the exact decimal seconds
// of the CSV export (0.0000590 at 2 MHz), the same in every locale; lines end with a line feed.
//   text:  START_S-END_S DECODER CLASS: TEXT            (the longest text; a line break in it
//                                                    written \n, so that one line is one
//                                                    annotation)
//   jsonl: {"decoder":..,"class":..,"start_sample":..,"end_sample":..,"start_s":"..",
//           "end_s":"..","texts":[..]}                  (times as strings, to stay exact)
//   csv:   a header line, then the same columns; the texts joined by " | "
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "decode/annotation.h"

namespace kvx::decode {

enum class AnnotationFormat { Text, Jsonl, Csv };

// "text", "jsonl", "csv" (any case).
std::optional<AnnotationFormat> AnnotationFormatNamed(std::string_view name);

// The time of a sample's start as exact seconds, for a sampling period in nanoseconds.
std::string SampleSeconds(std::uint64_t sample, std::uint32_t periodNs);

// The line of one annotation, with its line feed.
std::string AnnotationLine(const Annotation& annotation, std::uint32_t periodNs,
                           AnnotationFormat format);
// What comes before the first line: csv's header line; nothing for the others.
std::string AnnotationsHeader(AnnotationFormat format);

// The whole output: for csv with its header line, even when there is no annotation.
std::string AnnotationsText(std::span<const Annotation> annotations, std::uint32_t periodNs,
                            AnnotationFormat format);

}  // namespace kvx::decode
