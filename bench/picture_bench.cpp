// korvex-cli export --format png: drawing the picture of a capture, at 100 % as the window
// draws it, and fitted into a screen's width, for the worst-case capture and for the largest a
// capture file may hold (1,048,576 samples), where only a fitted picture is possible.
#include <benchmark/benchmark.h>

#include "export/diagram_picture.h"
#include "worst_case.h"

namespace kvx::bench {
namespace {

constexpr int kLargestFileSamples = 1 << 20;

void BM_PictureAtZoom1(benchmark::State& state) {
  const SampleBuffer samples = WorstCaseSamples();
  const DiagramView view{0, samples.size(), 1, 1080, 0};
  for (auto _ : state) benchmark::DoNotOptimize(RenderDiagramPicture(samples, view));
}
BENCHMARK(BM_PictureAtZoom1)->Unit(benchmark::kMillisecond);

void BM_PictureFitted(benchmark::State& state) {
  const SampleBuffer samples = WorstCaseSamples(static_cast<int>(state.range(0)));
  const DiagramView view{0, samples.size(), 1, 1080, 1920};
  for (auto _ : state) benchmark::DoNotOptimize(RenderDiagramPicture(samples, view));
}
BENCHMARK(BM_PictureFitted)
    ->Arg(kWorstCaseSamples)
    ->Arg(kLargestFileSamples)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvx::bench
