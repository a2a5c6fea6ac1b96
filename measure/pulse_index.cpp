#include "measure/pulse_index.h"

#include <utility>

namespace kvx {

PulseIndex::PulseIndex(std::shared_ptr<const SampleBuffer> samples)
    : samples_(samples ? std::move(samples) : std::make_shared<const SampleBuffer>()),
      count_(static_cast<std::int64_t>(samples_->size())) {
  while (leaves_ < count_) leaves_ *= 2;
  changes_.assign(static_cast<std::size_t>(2 * leaves_), 0);
  const SampleBuffer& s = *samples_;
  for (std::int64_t i = 1; i < count_; ++i)
    changes_[static_cast<std::size_t>(leaves_ + i)] =
        static_cast<Sample>(s[static_cast<std::size_t>(i)] ^ s[static_cast<std::size_t>(i - 1)]);
  for (std::int64_t n = leaves_ - 1; n >= 1; --n)
    changes_[static_cast<std::size_t>(n)] = static_cast<Sample>(
        changes_[static_cast<std::size_t>(2 * n)] | changes_[static_cast<std::size_t>(2 * n + 1)]);
}

std::int64_t PulseIndex::NearestChange(std::int64_t from, Sample mask, Direction direction) const {
  if (from < 0 || from >= count_) return -1;
  const bool later = direction == Direction::Later;
  const auto has = [&](std::int64_t node) {
    return (changes_[static_cast<std::size_t>(node)] & mask) != 0;
  };
  std::int64_t node = leaves_ + from;
  if (has(node)) return from;
  // Climb while everything between `from` and the edge of the node's range on the searched
  // side is known to hold no change; the first sibling on that side that holds one holds the
  // nearest, at its edge towards `from`.
  for (;;) {
    if (node == 1) return -1;
    const bool siblingOnSearchedSide = later ? (node & 1) == 0 : (node & 1) != 0;
    const std::int64_t sibling = later ? node + 1 : node - 1;
    if (siblingOnSearchedSide && has(sibling)) {
      node = sibling;
      break;
    }
    node /= 2;
  }
  while (node < leaves_) {
    const std::int64_t nearChild = later ? 2 * node : 2 * node + 1;
    node = has(nearChild) ? nearChild : (later ? 2 * node + 1 : 2 * node);
  }
  return node - leaves_;
}

std::optional<Pulse> PulseIndex::PulseAt(int channel, std::int64_t sample) const {
  if (channel < 0 || channel >= kChannelCount || sample < 0 || sample >= count_)
    return std::nullopt;
  const Sample mask = ChannelMask(channel);
  Pulse pulse;
  pulse.High = ((*samples_)[static_cast<std::size_t>(sample)] & mask) != 0;

  const std::int64_t start = NearestChange(sample, mask, Direction::Earlier);
  pulse.OpenStart = start < 0;
  pulse.Start = pulse.OpenStart ? 0 : start;
  const std::int64_t end = NearestChange(sample + 1, mask, Direction::Later);
  pulse.OpenEnd = end < 0;
  pulse.End = pulse.OpenEnd ? count_ : end;
  if (pulse.OpenStart || pulse.OpenEnd) return pulse;

  // The pulse of the other level follows; the one after it has this pulse's level again.
  const std::int64_t next = NearestChange(end + 1, mask, Direction::Later);
  if (next < 0) return pulse;
  pulse.Period = next - pulse.Start;
  pulse.HighTime = pulse.High ? pulse.Width() : next - end;
  return pulse;
}

}  // namespace kvx
