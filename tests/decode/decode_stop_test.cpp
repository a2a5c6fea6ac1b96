// Ending a run early: a stop request and the bound on the number of annotations end it even
// inside a chunk, while a decoder reports without end (CAN with its defaults on a line that is
// not CAN), and nothing is handed over after either.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "decode/decode_run.h"

namespace kvx::decode {
namespace {

// 32768 random samples at 200 kHz: CAN at its default bit rate (a fifth of a sample a bit)
// reports without end, never moving past the sample it is at.
SampleBuffer RandomSamples() {
  std::mt19937 random(17);
  SampleBuffer samples(32768);
  for (Sample& s : samples) s = static_cast<Sample>(random());
  return samples;
}

const DecodeRequest kCan{{{{"can", {{"can_rx", 0}}, {}}}}, {}};

// Waits for the run's end with a generous bound, only so that a run that never ends fails the
// test instead of hanging it.
template <typename T>
T Ended(std::future<T>& run) {
  EXPECT_EQ(run.wait_for(std::chrono::minutes(2)), std::future_status::ready)
      << "the run did not end";
  if (run.wait_for(std::chrono::seconds(0)) != std::future_status::ready) std::abort();
  return run.get();
}

TEST(DecodeStop, AStopRequestEndsARunInsideAChunkOfAFloodingDecoder) {
  const SampleBuffer samples = RandomSamples();
  ASSERT_LT(samples.size(), kChunkSamples) << "one chunk: only the stop inside it can end it";
  std::stop_source stop;
  std::atomic<std::size_t> handed{0};
  std::promise<void> flooding;
  std::future<RunOutcome> run = std::async(std::launch::async, [&] {
    return RunDecodeStreaming(
        kCan, samples, 1,
        [&](const Annotation&) {
          if (++handed == 100'000) flooding.set_value();
        },
        {stop.get_token(), {}, 0});
  });
  ASSERT_EQ(flooding.get_future().wait_for(std::chrono::minutes(2)), std::future_status::ready)
      << "CAN did not flood";
  stop.request_stop();
  // The request returns with no annotation being handed over, and none comes after it.
  const std::size_t atStop = handed;
  const RunOutcome outcome = Ended(run);
  EXPECT_TRUE(outcome.Cancelled);
  EXPECT_FALSE(outcome.Error);
  EXPECT_FALSE(outcome.StoppedAfter);
  EXPECT_TRUE(outcome.Failures.empty()) << FailureText(outcome.Failures[0]);
  EXPECT_EQ(handed, atStop);
  EXPECT_EQ(outcome.Annotations, atStop);
}

TEST(DecodeStop, TheBoundEndsARunKeepingExactlyThatMany) {
  const SampleBuffer samples = RandomSamples();
  std::future<DecodeResult> run = std::async(std::launch::async, [&] {
    return RunDecode(kCan, samples, 1, {}, {}, 50'000);
  });
  const DecodeResult flooded = Ended(run);
  EXPECT_EQ(flooded.StoppedAfter, 50'000u);
  EXPECT_EQ(flooded.Annotations.size(), 50'000u);
  EXPECT_FALSE(flooded.Cancelled);
  EXPECT_FALSE(flooded.Error);
  EXPECT_TRUE(flooded.Failures.empty());

  // A run that stays under its bound is not stopped by it.
  const DecodeResult under = RunDecode({{{{"uart", {{"rx", 0}}, {}}}}, {}}, samples, 0, {}, {},
                                       1'000'000);
  EXPECT_FALSE(under.StoppedAfter);
  EXPECT_TRUE(under.Ok());
}

}  // namespace
}  // namespace kvx::decode
