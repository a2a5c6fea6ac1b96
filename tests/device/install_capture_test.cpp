// Installing a new capture resets the view to a fresh capture at 100 %; activating the
// application repaints the diagram.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QSignalSpy>

#include "support/form_fixture.h"

namespace kvx {
namespace {

using testing::FormFixture;

// At 800 %, all three cursors on and placed, Z active, every readout showing something.
void PutInUse(TSDIAppForm& w) {
  // Zoom 8 is 800 %. Both the requested and the applied factor are set and the menu is refreshed,
  // so InstallCapture has to reset all three.
  w.ZoomFactor = 8;
  w.AppliedZoom = 8;
  w.UpdateZoomMenu();
  const std::int32_t height = w.PaintBox1->height();
  w.XCursorPos = 80;
  w.YCursorPos = 160;
  w.ZCursorPos = 240;
  // Each cursor line runs the full height of the paint box at its x position.
  w.XCursorLine = {80, 0, 80, height};
  w.YCursorLine = {160, 0, 160, height};
  w.ZCursorLine = {240, 0, 240, height};
  w.DragActive = true;
  for (QAction* item : {w.Xcursor1, w.Ycursor1, w.Zcursor1}) item->setChecked(true);
  for (ToolButton* b : {w.ToolButton8, w.ToolButton9, w.ToolButton10}) b->setChecked(true);
  for (ToolButton* b : {w.ToolButton11, w.ToolButton13, w.ToolButton14, w.ToolButton15})
    b->setEnabled(true);
  // Any non-negative image index works here; it only has to make the reset to -1 visible.
  w.ToolButton11->SetImageIndex(19);
  // InstallCapture puts the position back to 0 but keeps the maximum of 1024.
  w.ProgressBar->SetMaximum(1024);
  w.ProgressBar->SetPosition(700);
  const char* panels[10] = {"   800%", "5us",   "X:10us", "Y:20us", "Z:30us",
                            "10us",    "20us",  "50kHz",  "",       "1024 Bytes read"};
  for (int i = 0; i < 10; ++i) w.StatusBar->SetPanelText(i, panels[i]);
  // A mixed pattern of the three pair modes, used to show that InstallCapture leaves them as they
  // were set.
  w.XYShowsTime = false;
  w.XZShowsTime = true;
  w.YZShowsTime = false;
}

TEST(InstallCapture, ResetsCursorsZoomAndReadouts) {
  FormFixture f;
  f.ShowCapture(SampleBuffer(300, 0x0F));
  TSDIAppForm& w = *f.form;
  PutInUse(w);
  // InstallCapture must set these states directly; the spies would count any clicked or triggered
  // signal raised along the way.
  QSignalSpy clicks8(w.ToolButton8, &QToolButton::clicked);
  QSignalSpy clicks11(w.ToolButton11, &QToolButton::clicked);
  QSignalSpy menuX(w.Xcursor1, &QAction::triggered);
  QSignalSpy zoom100(w.N1001, &QAction::triggered);

  w.InstallCapture();

  // A value of -1 in every coordinate and position marks a cursor as not placed.
  for (const TraceSegment* line : {&w.XCursorLine, &w.YCursorLine, &w.ZCursorLine})
    EXPECT_EQ(*line, (TraceSegment{-1, -1, -1, -1}));
  EXPECT_EQ(w.XCursorPos, -1);
  EXPECT_EQ(w.YCursorPos, -1);
  EXPECT_EQ(w.ZCursorPos, -1);
  EXPECT_FALSE(w.DragActive);
  EXPECT_EQ(w.ZoomFactor, 1);
  EXPECT_EQ(w.AppliedZoom, 1);
  EXPECT_TRUE(w.N1001->isChecked());
  EXPECT_FALSE(w.N2001->isChecked() || w.N4001->isChecked() || w.N8001->isChecked());
  EXPECT_FALSE(w.ToolButton11->isEnabled());
  EXPECT_EQ(w.ToolButton11->ImageIndex(), -1);
  for (QAction* item : {w.Xcursor1, w.Ycursor1, w.Zcursor1}) EXPECT_FALSE(item->isChecked());
  // The three cursor buttons end up unchecked but stay enabled, while ToolButton13 to ToolButton15
  // are disabled.
  for (ToolButton* b : {w.ToolButton8, w.ToolButton9, w.ToolButton10}) {
    EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_TRUE(b->isEnabled());
  }
  for (ToolButton* b : {w.ToolButton13, w.ToolButton14, w.ToolButton15})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_EQ(w.ProgressBar->Position(), 0);
  EXPECT_EQ(w.ProgressBar->maximum(), 1024);
  // The zoom readout goes back to 100 %, the cursor readouts to none and the derived readouts are
  // emptied. Panel 1 and the bytes-read panel keep their text.
  const char* panels[10] = {"   100%", "5us", "X:none", "Y:none", "Z:none",
                            "",        "",    "",       "",       "1024 Bytes read"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f.Panel(i), panels[i]) << "panel " << i;
  // The pair display modes are the user's choice, not the capture's.
  EXPECT_FALSE(w.XYShowsTime);
  EXPECT_TRUE(w.XZShowsTime);
  EXPECT_FALSE(w.YZShowsTime);
  // States set directly: no handler ran.
  EXPECT_EQ(clicks8.count() + clicks11.count() + menuX.count() + zoom100.count(), 0);
  EXPECT_TRUE(f.ui.Messages.empty());
}

// Drawn outside a paint, like another window's leftovers on the screen.
void Scribble(TSDIAppForm& w) {
  // Draws a horizontal line at y 5 and a vertical one at x 20 straight onto the canvas. It then
  // restores the pen to LinesColor so that later painting is not tinted.
  Canvas& canvas = w.PaintBox1->canvas();
  canvas.Pen.Color = 0x00FF00;
  canvas.MoveTo(0, 5);
  canvas.LineTo(200, 5);
  canvas.MoveTo(20, 0);
  canvas.LineTo(20, 400);
  canvas.Pen.Color = w.LinesColor;
}

TEST(InstallCapture, DoesNotRepaint) {
  FormFixture f;
  f.ShowCapture(SampleBuffer(300, 0xF0));
  // copy() takes a detached snapshot, so later drawing on the paint box cannot change the image it
  // is compared against.
  const QImage painted = f.form->PaintBox1->VisibleImage().copy();
  Scribble(*f.form);
  const QImage scribbled = f.form->PaintBox1->VisibleImage().copy();
  ASSERT_FALSE(scribbled == painted);
  f.form->InstallCapture();
  // The scribble is still there, so InstallCapture changed the form's state but painted nothing.
  EXPECT_TRUE(f.form->PaintBox1->VisibleImage() == scribbled);
}

TEST(ApplicationActivation, RepaintsTheWholeDiagram) {
  FormFixture f;
  SampleBuffer samples(600);
  // Each value is held for three samples, so the 600 samples run through the values 0 to 199 and
  // the traces carry edges at many positions.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<Sample>(i / 3);
  f.ShowCapture(samples);
  const QImage painted = f.form->PaintBox1->VisibleImage().copy();

  Scribble(*f.form);
  ASSERT_FALSE(f.form->PaintBox1->VisibleImage() == painted);
  // appEvKVXActivate repaints the whole diagram and brings back exactly the image from before the
  // scribble.
  f.form->appEvKVXActivate();
  EXPECT_TRUE(f.form->PaintBox1->VisibleImage() == painted);

  // Reached from the application's activation, and from nothing else of its state changes.
  Scribble(*f.form);
  const QImage scribbled = f.form->PaintBox1->VisibleImage().copy();
  // A change to the inactive state leaves the scribble in place; the change to the active state
  // repaints.
  emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
  EXPECT_TRUE(f.form->PaintBox1->VisibleImage() == scribbled);
  emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_TRUE(f.form->PaintBox1->VisibleImage() == painted);
}

}  // namespace
}  // namespace kvx
