// Building the traces of the worst-case capture, and painting a 1920 x 1000 view of it
// against filling the same view with the background, as the diagram's paint does, at 100 % and
// at 800 % (the widest diagram).
#include <benchmark/benchmark.h>

#include <vector>

#include "capture/build_traces.h"
#include "view/diagram_paint.h"
#include "view/zoom.h"
#include "worst_case.h"

namespace kvx {
namespace {

constexpr int kViewWidth = 1920;
constexpr int kViewHeight = 1000;
// A screen whose paint box is exactly 1000 pixels high.
constexpr RowLayout kLayout = RowLayout::FromScreenHeight(kViewHeight + 105);

void BM_BuildTraces(benchmark::State& state) {
  const SampleBuffer samples = bench::WorstCaseSamples();
  ChannelTraces traces;
  for (auto _ : state) {
    BuildChannelTraces(samples, kLayout, traces);
    benchmark::DoNotOptimize(traces[7].data());
  }
}
BENCHMARK(BM_BuildTraces)->Unit(benchmark::kMillisecond);

struct View {
  View(int originX) : pixels(static_cast<std::size_t>(kViewWidth) * kViewHeight) {
    canvas.Attach(PixelSurface{pixels.data(), kViewWidth, kViewHeight, kViewWidth, originX, 0});
    canvas.Pen = CanvasPen{clBlack, PenMode::pmNotXor, PenStyle::psSolid};
  }
  Rect Area() const { return canvas.ClipRect(); }
  std::vector<std::uint32_t> pixels;
  Canvas canvas;
};

void BM_FillView(benchmark::State& state) {
  View view(0);
  for (auto _ : state) {
    view.canvas.FillRect(view.Area(), clCream);
    benchmark::DoNotOptimize(view.pixels.data());
  }
}
BENCHMARK(BM_FillView)->Unit(benchmark::kMicrosecond);

// The view at the start (0), the middle (1) or the far right (2) of the capture, at `zoom`
// pixels per sample; the traces are rescaled as a zoom change does.
void PaintView(benchmark::State& state, std::int32_t zoom) {
  const SampleBuffer samples = bench::WorstCaseSamples();
  ChannelTraces traces;
  RowSeparators separators;
  const std::int32_t built = BuildChannelTraces(samples, kLayout, traces);
  for (int i = 0; i < kSeparatorCount; ++i)
    separators[i] = {0, kLayout.SeparatorY(i), built, kLayout.SeparatorY(i)};
  const float ratio = ZoomRatio(zoom, 1);
  RescaleDiagram(traces, separators, ratio);
  const std::int32_t width = RescaleX(built, ratio);
  const int origin = static_cast<int>(state.range(0) * (width - kViewWidth) / 2);
  View view(origin);
  for (auto _ : state) {
    view.canvas.FillRect(view.Area(), clCream);
    view.canvas.Pen.Color = clBlack;
    for (const ChannelTrace& trace : traces) DrawTrace(view.canvas, trace);
    DrawSeparators(view.canvas, separators, clCream, clBlack);
    benchmark::DoNotOptimize(view.pixels.data());
  }
}

void BM_PaintView(benchmark::State& state) { PaintView(state, 1); }
BENCHMARK(BM_PaintView)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// At 800 % the diagram is eight times wider: the far right lies furthest from the start.
void BM_PaintView800(benchmark::State& state) { PaintView(state, 8); }
BENCHMARK(BM_PaintView800)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kvx
