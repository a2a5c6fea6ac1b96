// Cost of the readout texts: a drag rewrites up to three of them at every mouse move.
#include <benchmark/benchmark.h>

#include "cursors/readouts.h"

namespace kvx {
namespace {

// Walks x over a capture's range so that every unit and pattern is exercised.
void BM_TimeText(benchmark::State& state) {
  const auto frequencyIndex = static_cast<std::int32_t>(state.range(0));
  std::int32_t x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TimeText(x, frequencyIndex, 1, "."));
    x = (x + 997) % 32768;
  }
}
BENCHMARK(BM_TimeText)->DenseRange(0, 3);

void BM_FrequencyText(benchmark::State& state) {
  const auto frequencyIndex = static_cast<std::int32_t>(state.range(0));
  std::int32_t x = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FrequencyText(x, frequencyIndex, 1, "."));
    x = x % 32768 + 997;
  }
}
BENCHMARK(BM_FrequencyText)->DenseRange(0, 3);

}  // namespace
}  // namespace kvx
