// The main window on the largest, worst-case capture (32768 samples, every channel changing at
// every sample) at 800 %, with the view at the far right: one cursor move of a drag, and a zoom
// from 100 % to 800 % and back with its repaints. A second, small capture shows what depends on
// the capture's length.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QWindow>
#include <memory>

#include "app/sdimain.h"
#include "platform/paint_box.h"
#include "platform/scripted_ui_services.h"
#include "platform/scroll_box.h"
#include "worst_case.h"

namespace kvx {
namespace {

// A full-HD screen: the paint box is 1000 pixels high and the view about 1800 wide.
struct Window {
  explicit Window(int samples) : ui(QSize(1920, 1105)), form(std::make_unique<TSDIAppForm>(ui)) {
    form->show();
    while (!form->windowHandle()->isExposed()) QCoreApplication::processEvents();
    form->SampleBuffer = bench::WorstCaseSamples(samples);
    form->BuildTraces();
    form->PaintBox1->Repaint();
    QCoreApplication::processEvents();
    // Every paint of the diagram goes through here.
    const std::function<void()> paint = form->PaintBox1->OnPaint;
    form->PaintBox1->OnPaint = [this, paint] {
      ++paints;
      paint();
    };
  }
  void ScrollToTheEnd() {
    form->ScrollBox1->SetHorzPosition(form->ScrollBox1->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
  }

  ScriptedUiServices ui;
  std::unique_ptr<TSDIAppForm> form;
  int paints = 0;
};

// One mouse move of a drag of X, with Y and Z placed in view, so that the move rewrites three
// panels as well. `shown` also lets Qt show the result, as the event loop would after each move.
void CursorMove(benchmark::State& state, bool shown) {
  Window w(static_cast<int>(state.range(0)));
  TSDIAppForm& form = *w.form;
  form.N8001Click();
  w.ScrollToTheEnd();
  const QRect view = form.PaintBox1->VisibleRect();
  const int x = view.left() + view.width() / 2;
  form.ToolButton9->click();
  form.PaintBox1MouseDown(Qt::LeftButton, Qt::NoModifier, x - 400, 100);
  form.PaintBox1MouseUp(Qt::LeftButton, Qt::NoModifier, x - 400, 100);
  form.ToolButton10->click();
  form.PaintBox1MouseDown(Qt::LeftButton, Qt::NoModifier, x + 400, 100);
  form.PaintBox1MouseUp(Qt::LeftButton, Qt::NoModifier, x + 400, 100);
  form.ToolButton8->click();
  form.PaintBox1MouseDown(Qt::LeftButton, Qt::NoModifier, x, 100);
  QCoreApplication::processEvents();
  w.paints = 0;

  int step = 0;
  for (auto _ : state) {
    // One sample to the right and back: every move redraws the cursor at a new place.
    form.PaintBox1MouseMove(Qt::NoModifier, x + 8 * (step ^= 1), 100);
    if (shown) QCoreApplication::processEvents();
  }
  QCoreApplication::processEvents();
  form.PaintBox1MouseUp(Qt::LeftButton, Qt::NoModifier, x, 100);
  if (w.paints != 0) state.SkipWithError("a cursor move repainted the diagram");
}

void BM_CursorMove(benchmark::State& state) { CursorMove(state, false); }
BENCHMARK(BM_CursorMove)->Arg(1024)->Arg(bench::kWorstCaseSamples)->Unit(benchmark::kMicrosecond);

void BM_CursorMoveShown(benchmark::State& state) { CursorMove(state, true); }
BENCHMARK(BM_CursorMoveShown)
    ->Arg(1024)
    ->Arg(bench::kWorstCaseSamples)
    ->Unit(benchmark::kMicrosecond);

// "800%" then "100%" from the menu, the view at the far right: two rescales, two repaints.
void BM_ZoomTo800AndBack(benchmark::State& state) {
  Window w(static_cast<int>(state.range(0)));
  TSDIAppForm& form = *w.form;
  w.ScrollToTheEnd();
  for (auto _ : state) {
    form.N8001Click();
    form.N1001Click();
  }
  QCoreApplication::processEvents();
  if (w.paints < 2 * state.iterations()) state.SkipWithError("a zoom did not repaint");
}
BENCHMARK(BM_ZoomTo800AndBack)
    ->Arg(1024)
    ->Arg(bench::kWorstCaseSamples)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvx
