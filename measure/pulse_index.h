#pragma once
// The pulse that holds a sample on one channel: its level, where it starts and ends, and the
// period from its start to the start of the next pulse of the same level. Answered from an
// index built once for a capture (one pass over the samples), in a number of steps that grows
// with the logarithm of the capture's length, so that it can follow the pointer over any
// capture.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "capture/samples.h"

namespace kvx {

// A run of equal levels on one channel, in samples: [Start, End). A run that reaches the first
// or the last sample of the capture is open on that side: the level may have begun earlier or
// may last longer than the capture shows, so its width is only a lower bound.
struct Pulse {
  bool High = false;
  std::int64_t Start = 0;
  std::int64_t End = 0;
  bool OpenStart = false;
  bool OpenEnd = false;
  // From Start to the start of the next pulse of the same level; known only when this pulse
  // has a known start and that next pulse begins within the capture.
  std::optional<std::int64_t> Period;
  // The samples of the period at the high level.
  std::optional<std::int64_t> HighTime;

  std::int64_t Width() const { return End - Start; }
  friend bool operator==(const Pulse&, const Pulse&) = default;
};

class PulseIndex {
 public:
  explicit PulseIndex(std::shared_ptr<const SampleBuffer> samples);

  std::int64_t SampleCount() const { return count_; }

  // The pulse of channel index `channel` (0 = channel 1) that holds sample `sample`; nullopt
  // for a sample outside the capture or a channel outside 0..7.
  std::optional<Pulse> PulseAt(int channel, std::int64_t sample) const;

 private:
  enum class Direction { Earlier, Later };
  // The nearest sample at `from` or in the direction given where the channel's level changes
  // (the sample differs from the one before it); -1 when there is none.
  std::int64_t NearestChange(std::int64_t from, Sample mask, Direction direction) const;

  std::shared_ptr<const SampleBuffer> samples_;
  std::int64_t count_ = 0;
  std::int64_t leaves_ = 1;  // a power of two, at least count_
  // A binary tree over the samples, stored as an array: node 1 is the root, node n has the
  // children 2n and 2n + 1, leaf i is node leaves_ + i. Leaf i holds the channels that change
  // at sample i (sample i XOR sample i - 1, nothing for sample 0 and past the end); every other
  // node the channels that change anywhere below it. One byte serves all eight channels.
  std::vector<Sample> changes_;
};

}  // namespace kvx
