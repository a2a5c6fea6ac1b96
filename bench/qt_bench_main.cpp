// Entry point of the benchmark programs that drive the main window: a QApplication on the
// offscreen platform with a full-HD screen (unless QT_QPA_PLATFORM chooses another), then
// Google Benchmark as usual.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>

#include "offscreen_screen.h"

int main(int argc, char** argv) {
  const kvx::bench::OffscreenScreen screen(1920, 1080);
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale::c());
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
