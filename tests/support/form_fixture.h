#pragma once
// A main window on a scripted screen and scripted dialogs, shown offscreen.
#include <QTest>
#include <memory>

#include "app/sdimain.h"
#include "platform/paint_box.h"
#include "platform/scripted_ui_services.h"
#include "platform/status_bar.h"

namespace kvx::testing {

struct FormFixture {
  explicit FormFixture(QSize screen = QSize(1024, 768)) : ui(screen) {
    form = std::make_unique<TSDIAppForm>(ui);
    form->show();
    (void)QTest::qWaitForWindowExposed(form.get());
  }

  // Puts a capture in place as an acquisition or a file load would, and paints it.
  void ShowCapture(const SampleBuffer& samples) {
    form->SampleBuffer = samples;
    form->BuildTraces();
    form->PaintBox1->Repaint();
  }

  QString Panel(int index) const { return form->StatusBar->PanelText(index); }
  TColor Pixel(int x, int y) const { return form->PaintBox1->PixelAt(x, y); }

  ScriptedUiServices ui;
  std::unique_ptr<TSDIAppForm> form;
};

}  // namespace kvx::testing
