// Measurements under the pointer: one query for the pulse under the pointer, with and without
// its tool tip text, and making the index once per capture. The worst-case capture (32768
// samples, every channel changing at every sample) has the most pulses; a capture with one
// change in the middle of a million samples makes every search climb the whole index.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "measure/pulse_index.h"
#include "measure/pulse_text.h"
#include "worst_case.h"

namespace kvx {
namespace {

std::shared_ptr<const SampleBuffer> Capture(int kind) {
  if (kind == 0) return std::make_shared<const SampleBuffer>(bench::WorstCaseSamples());
  SampleBuffer samples(1048576, 0x00);
  for (std::size_t i = samples.size() / 2; i < samples.size(); ++i) samples[i] = 0xFF;
  return std::make_shared<const SampleBuffer>(std::move(samples));
}

// Places all over the capture, on every channel, as a pointer wandering over the diagram.
std::vector<std::pair<int, std::int64_t>> Places(std::int64_t count) {
  std::mt19937 random(7);
  std::vector<std::pair<int, std::int64_t>> places(4096);
  for (auto& [channel, sample] : places) {
    channel = static_cast<int>(random() % kChannelCount);
    sample = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(count));
  }
  return places;
}

void BM_PulseQuery(benchmark::State& state) {
  const PulseIndex index(Capture(static_cast<int>(state.range(0))));
  const auto places = Places(index.SampleCount());
  std::size_t next = 0;
  for (auto _ : state) {
    const auto& [channel, sample] = places[next++ % places.size()];
    benchmark::DoNotOptimize(index.PulseAt(channel, sample));
  }
}
// 0: the worst-case 32768 samples; 1: a million samples with one change.
BENCHMARK(BM_PulseQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What the tool tip costs: the query and its text.
void BM_PulseTip(benchmark::State& state) {
  const PulseIndex index(Capture(0));
  const auto places = Places(index.SampleCount());
  std::size_t next = 0;
  for (auto _ : state) {
    const auto& [channel, sample] = places[next++ % places.size()];
    benchmark::DoNotOptimize(PulseText(channel, *index.PulseAt(channel, sample), 0, "."));
  }
}
BENCHMARK(BM_PulseTip)->Unit(benchmark::kMicrosecond);

void BM_PulseIndex(benchmark::State& state) {
  const std::shared_ptr<const SampleBuffer> samples = Capture(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(PulseIndex(samples));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(samples->size()));
}
BENCHMARK(BM_PulseIndex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvx
