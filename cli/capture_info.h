#pragma once
// The facts `korvex-cli info` reports about a capture file: in words for people, and as JSON
// with stable keys and plain numbers for machines. Values a capture file may carry outside the
// known ranges are reported as they are stored, never mapped onto a known one.
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cli/capture_check.h"
#include "settings/trigger_pattern.h"

namespace kvx::cli {

// The words of a trigger pattern, also taken by `capture`'s options: a level is L (0) or H (1),
// an edge falling (0) or rising (1).
inline constexpr char kLowLetter = 'L';
inline constexpr char kHighLetter = 'H';
inline constexpr std::string_view kFallingWord = "falling";
inline constexpr std::string_view kRisingWord = "rising";

// "unknown (7)"
std::string UnknownValueText(std::int64_t value);

// "2MHz" .. "2kHz", or "unknown (7)".
std::string FrequencyDescription(std::uint8_t frequencyIndex);

// "Auto CMP: H L L L L L L L", "Auto EDGE: channel 5 rising", "Manual", "unknown (7)".
std::string TriggerDescription(std::uint8_t triggerMode, const TriggerPattern& pattern);

// The time the samples span (N sampling periods) as the readouts write times ("512.0 us");
// "unknown" without a known frequency.
std::string DurationDescription(std::size_t sampleCount, std::uint8_t frequencyIndex);

// Several lines: the path, then one indented line per fact; ends with a line break.
std::string InfoText(const CheckedFile& file);

// Keys: file, sound, problem, size_bytes, and for a sound file sample_count_field, samples,
// frequency_index, frequency, sample_period_ns, duration_ns, trigger_mode, trigger_mode_name,
// trigger, trigger_levels, edge_channel_index. Unknown names and times are null.
QJsonObject InfoJson(const CheckedFile& file);
// For a file that could not be read at all (missing, a folder, no permission): keys file, sound
// (false) and problem, in the words of ProblemText and under the same key as an unsound file's.
QJsonObject InfoErrorJson(const CheckedFile& file);

}  // namespace kvx::cli
