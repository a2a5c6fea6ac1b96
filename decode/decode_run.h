#pragma once
// Running a decoder stack over a capture's samples with the decoder library: the samples go in
// chunks at the capture's sample rate, every kept annotation comes back. It may run on any
// thread, is cancelled between chunks, and turns every failure of the library or of a decoder
// into an error result: a failed run returns no annotations.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "capture/samples.h"
#include "decode/annotation.h"
#include "decode/decode_request.h"

namespace kvx::decode {

// Samples handed to the library at a time: between two chunks a run can be cancelled and
// reports its progress.
inline constexpr std::size_t kChunkSamples = 65536;

// The sample rate of a frequency index (2 MHz .. 2 kHz); nullopt outside 0..3, where a capture
// has no time base.
std::optional<std::uint64_t> SampleRateHz(std::uint32_t frequencyIndex);

struct DecodeResult {
  std::vector<Annotation> Annotations;  // in order of their start sample
  std::optional<DecodeError> Error;
  bool Cancelled = false;
  bool Ok() const { return !Error && !Cancelled; }
};

// Told the number of samples handed over so far, after each chunk.
using ProgressListener = std::function<void(std::size_t done, std::size_t total)>;

DecodeResult RunDecode(const DecodeRequest& request, std::span<const Sample> samples,
                       std::uint32_t frequencyIndex, std::stop_token stop = {},
                       const ProgressListener& progress = {});

}  // namespace kvx::decode
