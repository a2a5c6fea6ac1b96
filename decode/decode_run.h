#pragma once
// Running decoder stacks over a capture's samples with the decoder library. Each stack runs in
// a session of its own, the samples go to all of them in chunks at the capture's sample rate,
// and every annotation comes back, each named as InstanceNames names its decoder.
//
// What a run keeps when something goes wrong:
//   - a decoder that fails (its Python code raises) is a DecoderFailure: what it reported
//     before the failure is kept, nothing after it, and every other decoder runs on; a stack
//     whose bottom decoder fails ends there, decoders above it keep what they had;
//   - a decoder that does not start (a baud rate of 0) is a DecoderFailure at sample 0;
//   - a bound on the number of annotations (RunControl::MaxAnnotations, or a refusal of
//     RunControl::MayKeep) ends the whole run once it is reached, keeping the annotations up to
//     it (StoppedAfter);
//   - a stop request ends the run: it is Cancelled.
// Error is only for what prevents a run altogether: a wrong request, no time base, a library
// that cannot start a session.
//
// Stopping: a stop request (or the bound) ends the run even inside a chunk. Each stack's bottom
// decoder gets the library's own request to terminate, which ends it the next time it waits
// for samples; a decoder that reports without end (CAN on a line that is not CAN) waits
// between its reports, so it ends at once. After the request the sink is never called again
// (the request itself waits only for a sink call under way), what was handed over is kept
// (Cancelled, or StoppedAfter), and the run returns as soon as the library's threads have
// ended. A decoder that loops without ever waiting for samples keeps its run until it does;
// the caller need not wait for that: a run touches only what it was given, so a caller that
// keeps the request, the samples and the sink alive in the run's own thread (copies, or shared
// pointers) may leave that thread to finish on its own. No other run waits for it: the
// library's lock is not held while samples are decoded.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "capture/samples.h"
#include "decode/annotation.h"
#include "decode/decode_request.h"
#include "settings/capture_settings.h"

namespace kvx::decode {

// Samples handed to the library at a time: between two chunks a run reports its progress.
inline constexpr std::size_t kChunkSamples = 65536;

// A decoder that failed while the others went on.
struct DecoderFailure {
  std::string Decoder;       // the instance name, as its annotations carry it
  std::uint64_t Sample = 0;  // where it failed: the sample its stack had reached
  // The library's reason ("NameError: name 'ChannelError' is not defined"), or, for a decoder
  // that does not start, "does not start with Baud rate 0" (the option named by its
  // description, as the window and korvex-cli show it) or "does not start: <the library's
  // reason>".
  std::string Reason;
  bool AtStart = false;  // it did not start: it decoded nothing
  friend bool operator==(const DecoderFailure&, const DecoderFailure&) = default;
};

// One line for a person: "cc1101 failed at sample 1234: NameError: ..." or "uart does not
// start with Baud rate 0".
std::string FailureText(const DecoderFailure& failure);

struct DecodeResult {
  // In order of their start sample; at one start sample, stack by stack in the request's order.
  std::vector<Annotation> Annotations;
  std::vector<DecoderFailure> Failures;  // in the order of the stacks, bottom up
  // Set when the bound on the number of annotations ended the run: that many were kept.
  std::optional<std::size_t> StoppedAfter;
  std::optional<DecodeError> Error;  // nothing ran; no annotations
  bool Cancelled = false;            // stopped on request; what came before is kept
  // Whether every decoder ran to the end of the samples.
  bool Ok() const { return !Error && !Cancelled && Failures.empty() && !StoppedAfter; }
};

// Told the number of samples handed over so far, after each chunk.
using ProgressListener = std::function<void(std::size_t done, std::size_t total)>;

struct RunControl {
  std::stop_token Stop;
  ProgressListener Progress;
  std::size_t MaxAnnotations = 0;  // 0: no bound
  // Asked before each annotation is kept, when set (a bound shared with other runs): false ends
  // the run as MaxAnnotations does, that annotation not kept.
  std::function<bool()> MayKeep = nullptr;
};

// What a streaming run ends with; its annotations went to the sink.
struct RunOutcome {
  std::vector<DecoderFailure> Failures;
  std::optional<std::size_t> StoppedAfter;
  std::optional<DecodeError> Error;
  bool Cancelled = false;
  std::size_t Annotations = 0;  // handed to the sink
  bool Ok() const { return !Error && !Cancelled && Failures.empty() && !StoppedAfter; }
};

// Hands each kept annotation to `sink` as the decoders report it, on the library's threads but
// never two at a time: in each stack in the order its decoders report (not strictly by start
// sample: a decoder may report a long annotation after the short ones inside it), the stacks
// interleaved. Nothing is handed over after a stop request.
RunOutcome RunDecodeStreaming(const DecodeRequest& request, std::span<const Sample> samples,
                              std::uint32_t frequencyIndex,
                              const std::function<void(const Annotation&)>& sink,
                              const RunControl& control);

// Collects a streaming run's annotations and sorts them by start sample.
DecodeResult RunDecode(const DecodeRequest& request, std::span<const Sample> samples,
                       std::uint32_t frequencyIndex, std::stop_token stop = {},
                       const ProgressListener& progress = {}, std::size_t maxAnnotations = 0);

}  // namespace kvx::decode
