// Opens one capture file once in the main window through the real File Open command (the
// dialog answered with the path) and shows the first frame, so that the wall time and peak
// memory of the whole program can be measured from outside:
//   build/bin/capture_file_once make /tmp/limit.kvx 1048576
//   /usr/bin/time -v build/bin/open_capture_once /tmp/limit.kvx
#include <QAction>
#include <QApplication>
#include <chrono>
#include <cstdio>

#include "app/sdimain.h"
#include "platform/scripted_ui_services.h"
#include "offscreen_screen.h"
#include "platform/paint_box.h"
#include "platform/status_bar.h"

int main(int argc, char** argv) {
  const kvx::bench::OffscreenScreen screen(1920, 1080);
  QApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: open_capture_once FILE\n", stderr);
    return 2;
  }
  kvx::ScriptedUiServices ui(QSize(1920, 1080));
  kvx::TSDIAppForm form(ui);
  form.show();
  QCoreApplication::processEvents();

  const auto start = std::chrono::steady_clock::now();
  ui.FileAnswers.push_back(QString::fromLocal8Bit(argv[1]));
  form.FileOpen1->trigger();
  QCoreApplication::processEvents();
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start;

  if (!ui.Messages.empty()) {
    std::fprintf(stderr, "refused: %s\n", qPrintable(ui.Messages.back().Text));
    return 1;
  }
  const QRect view = form.PaintBox1->VisibleRect();
  std::printf("%s; view %d x %d; open to first frame %.1f ms\n",
              qPrintable(form.StatusBar->PanelText(9)), view.width(), view.height(),
              elapsed.count());
  return 0;
}
