// Decoded annotations on the main window at full HD:
//   - one paint of the visible diagram at 100 % with nothing shown and with the worst case shown
//     (the timing decoder on a channel that changes at every sample, 32768 samples: one
//     annotation a sample) (BM_PaintAt100WithDecoderShown);
//   - the time from Run to the boxes drawn for UART at 115200 baud over 32768 samples at 2 MHz
//     (BM_RunUartToBoxes);
//   - the longest the window's thread is busy at a stretch (worst_stall_ms, as the time of each
//     iteration) while the timing decoder's result of a million annotations, from 1,048,576
//     random samples, arrives and is shown and drawn: the gaps between the ticks of a 1 ms timer
//     from Run to the painted diagram (BM_StallWhileAMillionAnnotationsArrive);
//   - the peak memory (peak_MiB) of a program whose list holds eight timing decoders flooding
//     1,048,576 random samples, from start to all of them shown: measured in a fresh copy of
//     this program (`bench_decode_window --flood-peak`), which reports its own VmHWM
//     (BM_PeakMemoryOfEightFloodingDecoders);
//   - start-up, from making the main window to its first frame, in a fresh copy of this program
//     each time (so that it has not read the decoders before, as a program that starts), with
//     no settings file, with a remembered list of three decoders, with a file of a huge count, a
//     long id and entries that do not read, and with a file of 10 MB (BM_StartUp, args 0..3).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/additions.h"
#include "app/form_view.h"
#include "app/sdimain.h"
#include "decode/composed_signals.h"
#include "decode_window/decode_session.h"
#include "decode_window/decode_window.h"
#include "decode_window/remembered_decoders.h"
#include "fresh_copy.h"
#include "offscreen_screen.h"
#include "platform/paint_box.h"
#include "platform/scripted_ui_services.h"
#include "worst_case.h"

namespace kvx {
namespace {

constexpr std::size_t kLargestCapture = 1'048'576;

// The list of decoders the window remembers goes to a folder of the benchmark's own.
void KeepSettingsApart() {
  static QTemporaryDir folder;
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, folder.path());
  decode::RememberDecoders({});
}

SampleBuffer RandomSamples(std::size_t count) {
  std::mt19937 random(1);
  SampleBuffer samples(count);
  for (Sample& s : samples) s = static_cast<Sample>(random());
  return samples;
}

void WaitUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct Window {
  explicit Window(const SampleBuffer& samples)
      : ui(QSize(1920, 1105)), form(std::make_unique<TSDIAppForm>(ui)) {
    form->show();
    WaitUntil([this] { return form->windowHandle()->isExposed(); });
    form->SampleBuffer = samples;
    form->ActiveSettings.FrequencyIndex = 0;
    form->BuildTraces();
    form->InstallCapture();
    form->PaintBox1->Repaint();
    additions = new WindowAdditions(*form);
    decode = decode::DecodeWindow::Open(additions->View());
    WaitUntil([this] { return decode->DecodersKnown(); });
  }
  void Choose(const char* id, const char* channel) {
    auto* list = decode->findChild<QTreeWidget*>(QStringLiteral("DecoderList"));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->data(0, Qt::UserRole).toString() == QLatin1String(id))
        list->setCurrentItem(list->topLevelItem(i));
    auto* combo = decode->findChild<QComboBox*>(QStringLiteral("Channel_%1").arg(QLatin1String(channel)));
    combo->setCurrentIndex(combo->findData(0));
  }
  // Runs the list and waits for every decoder's results to be shown and drawn, and the diagram
  // painted.
  void RunToBoxes() {
    decode->Run();
    WaitUntil([this] {
      return !decode->Session().Decoding() && !decode->Results()->Empty() &&
             additions->View().HasDiagramPainter();
    });
    form->PaintBox1->Repaint();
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

void BM_StallWhileAMillionAnnotationsArrive(benchmark::State& state) {
  KeepSettingsApart();
  Window w(RandomSamples(kLargestCapture));
  w.Choose("timing", "data");
  std::size_t annotations = 0;
  qint64 worstOfAll = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      worst = std::max(worst, now - last);
      last = now;
    });
    clock.start();
    ticks.start();
    w.RunToBoxes();
    QCoreApplication::processEvents();
    worst = std::max(worst, clock.nsecsElapsed() - last);
    ticks.stop();
    state.SetIterationTime(static_cast<double>(worst) / 1e9);
    worstOfAll = std::max(worstOfAll, worst);
    annotations = w.decode->Results()->Size();
  }
  state.counters["annotations"] = static_cast<double>(annotations);
  state.counters["worst_stall_ms"] = static_cast<double>(worstOfAll) / 1e6;
}
BENCHMARK(BM_StallWhileAMillionAnnotationsArrive)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// In the fresh copy: eight timing decoders over the largest capture, run to the end and shown;
// prints the peak resident memory in KiB.
int FloodPeak() {
  KeepSettingsApart();
  {
    Window w(RandomSamples(kLargestCapture));
    for (int i = 0; i < 8; ++i) {
      w.Choose("timing", "data");
      w.decode->Add();
    }
    WaitUntil([&] { return !w.decode->Session().Decoding() && !w.decode->Results()->Empty(); });
    w.form->PaintBox1->Repaint();
    QCoreApplication::processEvents();
  }
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) {
      std::printf("%ld\n", std::stol(line.substr(6)));
      return 0;
    }
  return 1;
}

void BM_PeakMemoryOfEightFloodingDecoders(benchmark::State& state) {
  long peak = 0;
  for (auto _ : state) {
    peak = bench::NumberFromFreshCopy({"--flood-peak"});
    if (peak < 0) state.SkipWithError("the fresh copy failed");
  }
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
}
BENCHMARK(BM_PeakMemoryOfEightFloodingDecoders)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The settings file a start finds: 0 none, 1 a remembered list of three decoders, 2 a file of
// a huge count, an id of 100,000 characters and entries that do not read, 3 a file of 10 MB.
void WriteSettings(int kind) {
  const QString file = decode::KorvexSettingsFiles().Current;
  QFile::remove(file);
  if (kind == 0) return;
  QDir().mkpath(QFileInfo(file).path());
  std::ofstream out(file.toStdString(), std::ios::binary);
  out << "[DecodeWindow]\n";
  if (kind == 1)
    out << "Decoders\\1\\Stack=uart:rx=ch1:baudrate=250000\n"
           "Decoders\\2\\Stack=\"spi:clk=ch3:cs=ch2:mosi=ch4,spiflash\"\n"
           "Decoders\\3\\Stack=i2c:scl=ch7:sda=ch8\n"
           "Decoders\\size=3\n";
  if (kind == 2)
    out << "Decoders\\1\\Stack=uart:rx=ch1\n"
           "Decoders\\2\\Stack=" << std::string(100'000, 'u') << ":rx=ch1\n"
           "Decoders\\3\\Stack=uart:rx=ch99\n"
           "Decoders\\4\\Stack=uart:baudrate=fast\n"
           "Decoders\\5\\Stack=uart:format=\xff\n"
           "Decoders\\size=2000000000\n";
  if (kind == 3)
    out << "Decoders\\1\\Stack=" << std::string(10'000'000, 'u') << "\nDecoders\\size=2000000000\n";
}

// In the fresh copy, with the settings in `folder`: makes the main window and its additions and
// shows its first frame; prints how long that took in microseconds.
int StartUp(const char* folder) {
  for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
    QSettings::setPath(format, QSettings::UserScope, QString::fromLocal8Bit(folder));
  ScriptedUiServices ui(QSize(1920, 1105));
  QElapsedTimer clock;
  clock.start();
  TSDIAppForm form(ui);
  new WindowAdditions(form);
  form.show();
  WaitUntil([&] { return form.windowHandle()->isExposed(); });
  form.PaintBox1->Repaint();
  std::printf("%lld\n", static_cast<long long>(clock.nsecsElapsed() / 1000));
  return 0;
}

// Start-up as a program starts, each time a fresh one that has not read the decoders yet.
void BM_StartUp(benchmark::State& state) {
  KeepSettingsApart();
  WriteSettings(static_cast<int>(state.range(0)));
  const std::string folder = QFileInfo(QFileInfo(decode::KorvexSettingsFiles().Current).path())
                                 .path()
                                 .toStdString();
  for (auto _ : state) {
    const long micros = bench::NumberFromFreshCopy({"--start-up", folder});
    if (micros < 0) state.SkipWithError("the fresh copy failed");
    state.SetIterationTime(static_cast<double>(micros) / 1e6);
  }
  decode::RememberDecoders({});
}
BENCHMARK(BM_StartUp)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
}  // namespace kvx

int main(int argc, char** argv) {
  const kvx::bench::OffscreenScreen screen(1920, 1080);
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale::c());
  if (argc == 2 && std::string(argv[1]) == "--flood-peak") return kvx::FloodPeak();
  if (argc == 3 && std::string(argv[1]) == "--start-up") return kvx::StartUp(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
