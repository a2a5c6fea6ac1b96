#pragma once
// Running decoder stacks over a capture's samples with the decoder library: the stacks share
// one session, the samples go to all of them in chunks at the capture's sample rate, and every
// kept annotation comes back, each named as InstanceNames names its decoder. It may run on any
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
  // In order of their start sample; at one start sample, stack by stack in the request's order.
  std::vector<Annotation> Annotations;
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
