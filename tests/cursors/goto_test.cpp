// The Goto buttons bring a cursor to the middle of the view.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSplitter>

#include "platform/scroll_box.h"
#include "support/window_actions.h"

namespace kvx {
namespace {

using testing::FormFixture;

// Gives the scroll box around the diagram an outer width of `width` pixels, in a window low
// enough to scroll vertically as well.
void SetDiagramBoxWidth(FormFixture& f, int width) {
  f.form->setWindowState(Qt::WindowNoState);
  f.form->resize(1024, 500);
  QCoreApplication::processEvents();
  QSplitter* splitter = f.form->Splitter1;
  splitter->setSizes({splitter->width() - splitter->handleWidth() - width, width});
  QCoreApplication::processEvents();
}

TEST(GotoCursor, CentresTheCursorOrStopsAtAnEnd) {
  struct Case {
    int cursor;  // where the cursor is put; -1 = switched on, never placed
    int expected;  // scroll position afterwards; -1 = the end of the range
  } cases[] = {{-1, 300}, {100, 0},     {900, 698},  {0, 0},
               {202, 0},  {203, 1},   {1999, -1},  {2300, -1}};
  const std::pair<ToolButton* TSDIAppForm::*, ToolButton* TSDIAppForm::*> buttons[] = {
      {&TSDIAppForm::ToolButton8, &TSDIAppForm::ToolButton13},
      {&TSDIAppForm::ToolButton9, &TSDIAppForm::ToolButton14},
      {&TSDIAppForm::ToolButton10, &TSDIAppForm::ToolButton15}};
  for (const auto& [onOff, gotoButton] : buttons) {
    FormFixture f;
    TSDIAppForm& w = *f.form;
    f.ShowCapture(SampleBuffer(2000, 0x00));
    SetDiagramBoxWidth(f, 404);
    ASSERT_EQ(w.ScrollBox1->width(), 404);
    (w.*onOff)->click();
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << (w.*gotoButton)->objectName().toStdString()
                                        << " cursor at " << c.cursor);
      if (c.cursor >= 0) testing::ClickAt(f, c.cursor);
      w.ScrollBox1->SetHorzPosition(300);
      w.ScrollBox1->SetVertPosition(25);
      (w.*gotoButton)->click();
      const int end = w.ScrollBox1->horizontalScrollBar()->maximum();
      ASSERT_LT(698, end);
      EXPECT_EQ(w.ScrollBox1->HorzPosition(), c.expected == -1 ? end : c.expected);
      EXPECT_EQ(w.ScrollBox1->VertPosition(), 25);
    }
  }
}

}  // namespace
}  // namespace kvx
