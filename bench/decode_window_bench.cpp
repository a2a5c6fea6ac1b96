// Decoded annotations on the main window at full HD: one paint of the visible diagram at 100 %
// with nothing shown and with the worst case shown (the timing decoder on a channel that
// changes at every sample, 32768 samples: one annotation a sample), and the time from Run to
// the boxes drawn for UART at 115200 baud over 32768 samples at 2 MHz.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWindow>
#include <memory>

#include "app/additions.h"
#include "app/form_view.h"
#include "app/sdimain.h"
#include "decode/composed_signals.h"
#include "decode_window/decode_session.h"
#include "decode_window/decode_window.h"
#include "decode_window/remembered_decoders.h"
#include "platform/paint_box.h"
#include "platform/scripted_ui_services.h"
#include "worst_case.h"

namespace kvx {
namespace {

// The list of decoders the window remembers goes to a folder of the benchmark's own.
void KeepSettingsApart() {
  static QTemporaryDir folder;
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, folder.path());
  decode::RememberDecoders({});
}

struct Window {
  explicit Window(const SampleBuffer& samples)
      : ui(QSize(1920, 1105)), form(std::make_unique<TSDIAppForm>(ui)) {
    form->show();
    while (!form->windowHandle()->isExposed()) QCoreApplication::processEvents();
    form->SampleBuffer = samples;
    form->ActiveSettings.FrequencyIndex = 0;
    form->BuildTraces();
    form->InstallCapture();
    form->PaintBox1->Repaint();
    additions = new WindowAdditions(*form);
    decode = decode::DecodeWindow::Open(additions->View());
    while (!decode->DecodersKnown()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  void Choose(const char* id, const char* channel) {
    auto* list = decode->findChild<QTreeWidget*>(QStringLiteral("DecoderList"));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->data(0, Qt::UserRole).toString() == QLatin1String(id))
        list->setCurrentItem(list->topLevelItem(i));
    auto* combo = decode->findChild<QComboBox*>(QStringLiteral("Channel_%1").arg(QLatin1String(channel)));
    combo->setCurrentIndex(combo->findData(0));
  }
  // Runs the list and waits for its boxes to be drawn.
  bool RunToBoxes() {
    bool drawn = false;
    const auto connection = QObject::connect(&decode->Session(), &decode::DecodeSession::ResultsChanged,
                                             [&] { drawn = !decode->Results()->Empty(); });
    decode->Run();
    while (!drawn) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(connection);
    form->PaintBox1->Repaint();
    return drawn;
  }

  ScriptedUiServices ui;
  std::unique_ptr<TSDIAppForm> form;
  WindowAdditions* additions = nullptr;
  decode::DecodeWindow* decode = nullptr;
};

// Arg 0: nothing shown; 1: the timing decoder shown on channel 1.
void BM_PaintAt100WithDecoderShown(benchmark::State& state) {
  KeepSettingsApart();
  Window w(bench::WorstCaseSamples());
  if (state.range(0) == 1) {
    w.Choose("timing", "data");
    w.RunToBoxes();
    if (!w.additions->View().HasDiagramPainter()) state.SkipWithError("nothing drawn");
  }
  for (auto _ : state) w.form->PaintBox1->Repaint();
  state.counters["annotations"] = static_cast<double>(w.decode->Results()->Size());
}
BENCHMARK(BM_PaintAt100WithDecoderShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RunUartToBoxes(benchmark::State& state) {
  KeepSettingsApart();
  testing::SignalComposer composer(0xFF);
  std::vector<std::uint8_t> bytes;
  while (composer.Samples().size() < 32768 - 200) {
    bytes.assign(16, 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x20 + i * 5);
    testing::AppendUart(composer, 0, 2e6 / 115200, bytes, 20);
  }
  SampleBuffer samples = composer.Samples();
  samples.resize(32768, samples.back());
  Window w(samples);
  w.Choose("uart", "rx");
  for (auto _ : state) w.RunToBoxes();
  state.counters["annotations"] = static_cast<double>(w.decode->Results()->Size());
}
BENCHMARK(BM_RunUartToBoxes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kvx
