// Export... in the main window for the largest picture of a capture from the device: 32768
// samples, every channel changing at every sample, at 100 % (32767 pixels of diagram). The time a
// click on Export holds the user-interface thread, against the time until the file is written.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

#include "app/additions.h"
#include "app/sdimain.h"
#include "export/export_window.h"
#include "platform/paint_box.h"
#include "platform/scripted_ui_services.h"
#include "worst_case.h"

namespace kvx {
namespace {

struct Exporting {
  Exporting() : ui(QSize(1920, 1105)), form(std::make_unique<TSDIAppForm>(ui)) {
    // What the window remembers goes to a folder of the benchmark's own.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, QSettings::UserScope, settings.path());
    form->show();
    while (!form->windowHandle()->isExposed()) QCoreApplication::processEvents();
    auto* additions = new WindowAdditions(*form);
    form->SampleBuffer = bench::WorstCaseSamples();
    form->BuildTraces();
    form->InstallCapture();
    window = ExportWindow::Open(additions->View());
    window->findChild<QComboBox*>(QStringLiteral("ExportFormat"))
        ->setCurrentIndex(static_cast<int>(ExportFormat::Png));
  }
  // Starts an export to a new file.
  void Start() {
    window->findChild<QLineEdit*>(QStringLiteral("ExportFileName"))
        ->setText(folder.filePath(QStringLiteral("%1.png").arg(++count)));
    window->Export();
  }
  void WaitForTheEnd() {
    QEventLoop loop;
    QObject::connect(window, &ExportWindow::Finished, &loop, &QEventLoop::quit);
    if (window->Writing()) loop.exec();
  }

  QTemporaryDir settings;
  QTemporaryDir folder;
  ScriptedUiServices ui;
  std::unique_ptr<TSDIAppForm> form;
  ExportWindow* window = nullptr;
  int count = 0;
};

// What the click costs the window: the checks, and the start of the writing beside it.
void BM_ExportClickOnTheWindowsThread(benchmark::State& state) {
  Exporting e;
  for (auto _ : state) {
    e.Start();
    state.PauseTiming();
    e.WaitForTheEnd();
    state.ResumeTiming();
  }
}
// A few exports a repetition: each takes a second or so beside the measured click.
BENCHMARK(BM_ExportClickOnTheWindowsThread)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The whole export, until the picture is in its file.
void BM_ExportUntilWritten(benchmark::State& state) {
  Exporting e;
  for (auto _ : state) {
    e.Start();
    e.WaitForTheEnd();
  }
}
BENCHMARK(BM_ExportUntilWritten)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace kvx
