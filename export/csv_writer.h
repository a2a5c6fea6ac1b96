#pragma once
// The samples of a capture as comma-separated values: a header line "time_s,ch1,...,ch8", then
// one row per sample with its start time in seconds and the eight levels as 0 or 1. Times are
// exact decimals with as many places as the sampling period needs (0.0000005 at 2 MHz), the
// same in every locale; lines end with a line feed.
#include <cstdint>
#include <span>
#include <string>

#include "capture/samples.h"
#include "capture/seconds_text.h"

namespace kvx {

// changesOnly: only the first sample's row and the rows of samples that differ from the one
// before.
std::string CsvText(std::uint32_t periodNs, std::span<const Sample> samples, bool changesOnly);

}  // namespace kvx
