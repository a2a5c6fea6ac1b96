// The overview's picture of a whole capture in a window 1920 pixels wide: summing the samples up
// column by column, making the traces and drawing them, for the largest capture a file may hold
// (1,048,576 samples) and for the largest the device sends (32768), every channel changing at
// every sample, so that every column of every channel is a bar.
#include <benchmark/benchmark.h>

#include <vector>

#include "overview/overview_render.h"
#include "worst_case.h"

namespace kvx {
namespace {

constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 240;  // 30 pixels a row

// Everything the window does when the capture, its size or the colours change.
void BM_OverviewPicture(benchmark::State& state) {
  const SampleBuffer samples = bench::WorstCaseSamples(static_cast<int>(state.range(0)));
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth) * kHeight);
  Canvas canvas;
  canvas.Attach(PixelSurface{pixels.data(), kWidth, kHeight, kWidth, 0, 0});
  for (auto _ : state) {
    const OverviewPicture picture = BuildOverview(samples, kWidth, kHeight);
    PaintOverview(canvas, picture, clCream, clBlack);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OverviewPicture)
    ->Arg(1048576)
    ->Arg(bench::kWorstCaseSamples)
    ->Unit(benchmark::kMillisecond);

// Only the sums of the columns, the part that grows with the capture.
void BM_OverviewColumns(benchmark::State& state) {
  const SampleBuffer samples = bench::WorstCaseSamples(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SummarizeColumns(samples, kWidth));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OverviewColumns)
    ->Arg(1048576)
    ->Arg(bench::kWorstCaseSamples)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvx
