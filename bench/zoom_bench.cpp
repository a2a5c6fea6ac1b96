// Rescaling the largest, worst-case capture: 32768 samples with every channel changing at
// every sample, so each of the eight traces holds 65535 segments.
#include <benchmark/benchmark.h>

#include "capture/build_traces.h"
#include "view/zoom.h"

namespace kvx {
namespace {

struct WorstCase {
  WorstCase() {
    SampleBuffer samples(32768);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i % 2) ? 0xFF : 0x00;
    width = BuildChannelTraces(samples, RowLayout::FromScreenHeight(768), traces);
    for (int i = 0; i < kSeparatorCount; ++i) separators[i] = {0, 10 * i, width, 10 * i};
  }
  ChannelTraces traces;
  RowSeparators separators;
  std::int32_t width = 0;
};

// One iteration zooms from 100 % to 800 % and back, as a user stepping in and out.
void BM_RescaleWorstCase100To800AndBack(benchmark::State& state) {
  WorstCase c;
  const float in = ZoomRatio(8, 1);
  const float out = ZoomRatio(1, 8);
  for (auto _ : state) {
    RescaleDiagram(c.traces, c.separators, in);
    RescaleDiagram(c.traces, c.separators, out);
    benchmark::ClobberMemory();
  }
  state.counters["segments"] = static_cast<double>(8 * c.traces[0].size());
  state.SetItemsProcessed(state.iterations() * 2 * 8 * static_cast<std::int64_t>(c.traces[0].size()));
}
BENCHMARK(BM_RescaleWorstCase100To800AndBack)->Unit(benchmark::kMicrosecond);

// Zoom In three times from 100 %: the same end as one step, three passes over the traces.
void BM_RescaleWorstCaseStepwiseTo800AndBack(benchmark::State& state) {
  WorstCase c;
  for (auto _ : state) {
    for (std::int32_t z = 1; z < 8; z *= 2) RescaleDiagram(c.traces, c.separators, ZoomRatio(2 * z, z));
    RescaleDiagram(c.traces, c.separators, ZoomRatio(1, 8));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RescaleWorstCaseStepwiseTo800AndBack)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kvx
