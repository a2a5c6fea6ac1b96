/*
 * Tests PulseIndex::PulseAt, which gives the run of one level that holds a sample on one channel,
 * together with that run's period and high time when they can be known. A table of hand-made cases
 * fixes each field of the answer. A second test covers samples and channels outside the capture,
 * an empty buffer and a null pointer. A third compares every channel and sample of random captures
 * with ByWalking, a scan of the samples one by one.
 */
#include "measure/pulse_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace kvx {
namespace {

// PulseIndex takes its samples as a shared pointer to const, so each case moves its buffer into
// one.
std::shared_ptr<const SampleBuffer> Share(SampleBuffer samples) {
  return std::make_shared<const SampleBuffer>(std::move(samples));
}

// Channel 1 (bit 7) low for 3 samples, high 2, low 3, high 2, low 1.
SampleBuffer RunsAtBothEnds() {
  SampleBuffer s;
  for (const auto& [level, count] :
       std::vector<std::pair<Sample, int>>{{0x00, 3}, {0x80, 2}, {0x00, 3}, {0x80, 2}, {0x00, 1}})
    s.insert(s.end(), static_cast<std::size_t>(count), level);
  return s;
}

// One row of the table: the channel index and the sample asked about, and the whole Pulse expected
// back, compared field by field.
struct PulseCase {
  const char* what;
  SampleBuffer samples;
  int channel;
  std::int64_t sample;
  Pulse expected;
};

// A run that touches either end of the capture never gets a period or a high time; a closed run is
// never open at either end.
Pulse Open(bool high, std::int64_t start, std::int64_t end, bool openStart, bool openEnd) {
  return Pulse{high, start, end, openStart, openEnd, std::nullopt, std::nullopt};
}
Pulse Closed(bool high, std::int64_t start, std::int64_t end, std::optional<std::int64_t> period,
             std::optional<std::int64_t> highTime) {
  return Pulse{high, start, end, false, false, period, highTime};
}

// End is one past a run's last sample. In RunsAtBothEnds, sample 3 lies in the high run [3, 5) and
// the next high run starts at 8, so the period is 8 - 3 = 5 and the high time is the width, 2.
// Sample 7 lies in the low run [5, 8) and the next low run starts at 10, so the period is 5 and
// the high time is the high run between them, 10 - 8 = 2.
const std::vector<PulseCase>& Cases() {
  static const std::vector<PulseCase> cases = {
      {"a capture of one sample", {0x80}, 0, 0, Open(true, 0, 1, true, true)},
      {"one sample, a low channel", {0x80}, 1, 0, Open(false, 0, 1, true, true)},
      {"the run at the start is open", RunsAtBothEnds(), 0, 2, Open(false, 0, 3, true, false)},
      {"a high pulse with the next one after it", RunsAtBothEnds(), 0, 3, Closed(true, 3, 5, 5, 2)},
      {"a low pulse: high time is the high pulse after it", RunsAtBothEnds(), 0, 7,
       Closed(false, 5, 8, 5, 2)},
      {"the last closed pulse has no next pulse of its level", RunsAtBothEnds(), 0, 9,
       Closed(true, 8, 10, std::nullopt, std::nullopt)},
      {"the run at the end is open", RunsAtBothEnds(), 0, 10, Open(false, 10, 11, false, true)},
      {"a channel that never changes", RunsAtBothEnds(), 5, 6, Open(false, 0, 11, true, true)},
      {"a constant high channel", SampleBuffer(100, 0x01), 7, 99, Open(true, 0, 100, true, true)},
      {"pulses of one sample", {0x00, 0x40, 0x00, 0x40, 0x00, 0x40}, 1, 1, Closed(true, 1, 2, 2, 1)},
      {"a low pulse of one sample", {0x00, 0x40, 0x00, 0x40, 0x00, 0x40}, 1, 2,
       Closed(false, 2, 3, 2, 1)},
      {"the last sample alone is an open pulse", {0x00, 0x00, 0x00, 0x20}, 2, 3,
       Open(true, 3, 4, false, true)},
  };
  return cases;
}

TEST(PulseIndex, FindsThePulseThatHoldsASample) {
  for (const PulseCase& c : Cases()) {
    const PulseIndex index(Share(c.samples));
    EXPECT_EQ(index.PulseAt(c.channel, c.sample), c.expected) << c.what;
  }
}

TEST(PulseIndex, NothingOutsideTheCaptureOrTheChannels) {
  // The capture has 11 samples and channel indexes 0 to 7, so each pair below falls just outside
  // one of these limits.
  const PulseIndex index(Share(RunsAtBothEnds()));
  for (const auto& [channel, sample] : std::vector<std::pair<int, std::int64_t>>{
           {0, -1}, {0, 11}, {-1, 0}, {8, 0}})
    EXPECT_FALSE(index.PulseAt(channel, sample)) << channel << " " << sample;
  EXPECT_FALSE(PulseIndex(Share({})).PulseAt(0, 0));
  EXPECT_FALSE(PulseIndex(nullptr).PulseAt(0, 0));
}

// The same answers, found by walking the samples one by one.
Pulse ByWalking(const SampleBuffer& s, int channel, std::int64_t at) {
  const Sample mask = ChannelMask(channel);
  const auto n = static_cast<std::int64_t>(s.size());
  const auto level = [&](std::int64_t i) { return (s[static_cast<std::size_t>(i)] & mask) != 0; };
  // Grows the run left from `at` and right from `at` + 1 while the level holds; a run that reaches
  // sample 0 or n is open and has nothing more.
  Pulse p;
  p.High = level(at);
  p.Start = at;
  while (p.Start > 0 && level(p.Start - 1) == p.High) --p.Start;
  p.End = at + 1;
  while (p.End < n && level(p.End) == p.High) ++p.End;
  p.OpenStart = p.Start == 0;
  p.OpenEnd = p.End == n;
  if (p.OpenStart || p.OpenEnd) return p;
  // Skips the run of the other level to find the next sample back at this level; if there is none,
  // the pulse is closed but has no period.
  std::int64_t next = p.End;
  while (next < n && level(next) != p.High) ++next;
  if (next == n) return p;
  p.Period = next - p.Start;
  p.HighTime = p.High ? p.End - p.Start : next - p.End;
  return p;
}

TEST(PulseIndex, AgreesWithAWalkThroughTheSamplesOfAnyLength) {
  // A fixed seed, so that a failure repeats with the same samples.
  std::mt19937 random(11);
  // Lengths around the powers of two the index is built on; runs from one sample to long ones.
  for (const std::size_t length : {1u, 2u, 3u, 7u, 64u, 255u, 256u, 257u, 1000u, 4099u}) {
    SampleBuffer samples(length);
    Sample value = 0;
    for (std::size_t i = 0; i < length; ++i) {
      // About one sample in five XORs a random byte into the value, flipping a random set of
      // channels. This gives each channel runs from one sample to many.
      if (random() % 5 == 0) value ^= static_cast<Sample>(random());
      samples[i] = value;
    }
    const PulseIndex index(Share(samples));
    // ASSERT_EQ ends the test at the first mismatch, instead of reporting every sample of a long
    // capture.
    for (int channel = 0; channel < kChannelCount; ++channel)
      for (std::int64_t at = 0; at < static_cast<std::int64_t>(length); ++at)
        ASSERT_EQ(index.PulseAt(channel, at), ByWalking(samples, channel, at))
            << "length " << length << " channel " << channel << " sample " << at;
  }
}

}  // namespace
}  // namespace kvx
