// Opening the largest worst-case capture (32768 samples, every channel changing at every
// sample) in the main window, up to its first painted frame: the File Open command with its
// dialog answered, which reads, checks and loads the file, builds the traces, resets the view
// and repaints the visible diagram; and the same followed by the event processing that shows
// that frame in the window.
//   build/bin/bench_file_commands --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QAction>
#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/sdimain.h"
#include "files/capture_image.h"
#include "files/file_io.h"
#include "platform/paint_box.h"
#include "platform/scripted_ui_services.h"
#include "platform/status_bar.h"
#include "worst_case.h"

namespace kvx {
namespace {

class WorstCaseFile {
 public:
  WorstCaseFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvex-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    const SampleBuffer samples = bench::WorstCaseSamples();
    const auto image =
        BuildCaptureImage(bench::kWorstCaseSamples, 0, AutoCmp, {}, 0, samples);
    const std::string path = folder_ + "/worst.kvx";
    if (WriteCaptureFile(path, image)) path_ = QString::fromStdString(path);
  }
  ~WorstCaseFile() {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  const QString& Path() const { return path_; }

 private:
  std::string folder_;
  QString path_;
};

// A window on a full-HD screen (see offscreen_screen.h), as the user would see it.
struct Window {
  Window() : ui(QSize(1920, 1080)), form(std::make_unique<TSDIAppForm>(ui)) {
    form->show();
    QCoreApplication::processEvents();
  }
  bool Open(const QString& path) {
    ui.FileAnswers.push_back(path);
    form->FileOpen1->trigger();
    return ui.Messages.empty() && form->SampleBuffer.size() == bench::kWorstCaseSamples;
  }
  ScriptedUiServices ui;
  std::unique_ptr<TSDIAppForm> form;
};

void BM_OpenWorstCase(benchmark::State& state) {
  const WorstCaseFile file;
  Window window;
  const bool show = state.range(0) != 0;
  for (auto _ : state) {
    if (!window.Open(file.Path())) {
      state.SkipWithError("the capture did not load");
      break;
    }
    if (show) QCoreApplication::processEvents();
  }
  const QRect view = window.form->PaintBox1->VisibleRect();
  state.SetLabel(QStringLiteral("view %1 x %2").arg(view.width()).arg(view.height()).toStdString());
}
BENCHMARK(BM_OpenWorstCase)->ArgName("shown")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kvx
