// Putting a new capture on screen: whatever the view held for the previous capture (cursors,
// zoom, readouts, progress) referred to the old samples and is dropped.
#include <QAction>

#include "app/sdimain.h"
#include "cursors/cursor_model.h"
#include "platform/paint_box.h"
#include "platform/status_bar.h"
#include "view/diagram_description.h"
#include "view/zoom.h"

namespace kvx {

// Runs after the samples and traces are in place and before the repaint, for an acquisition
// and for a loaded file alike. Sets the controls' states directly, so no cursor handler runs;
// panels 1, 8 and 9 (the caller's byte count) are left alone.
void TSDIAppForm::InstallCapture() {
  for (TraceSegment* line : {&XCursorLine, &YCursorLine, &ZCursorLine})
    *line = TraceSegment{-1, -1, -1, -1};
  XCursorPos = -1;
  YCursorPos = -1;
  ZCursorPos = -1;
  DragActive = false;
  // BuildTraces has just made the traces at one pixel per sample: nothing to rescale.
  ZoomFactor = 1;
  AppliedZoom = 1;
  UpdateZoomMenu();
  ToolButton11->setEnabled(false);
  for (QAction* item : {Xcursor1, Ycursor1, Zcursor1}) item->setChecked(false);
  for (ToolButton* button : {ToolButton8, ToolButton9, ToolButton10}) button->setChecked(false);
  for (ToolButton* button : {ToolButton13, ToolButton14, ToolButton15}) button->setEnabled(false);
  ToolButton11->SetImageIndex(-1);
  ProgressBar->SetPosition(0);
  StatusBar->SetPanelText(0, QString::fromStdString(ZoomPanelText(1)));
  for (const CursorId cursor : kCursorIds) {
    const CursorPanel& panel = PanelOf(cursor);
    StatusBar->SetPanelText(
        panel.Panel, QString::fromUtf8(panel.NoneText.data(), qsizetype(panel.NoneText.size())));
  }
  for (int panel : {5, 6, 7}) StatusBar->SetPanelText(panel, QString());
  // A capture without samples leaves the traces of the one before on screen (BuildTraces builds
  // nothing from it); the description and the additions go on describing those.
  if (!SampleBuffer.empty()) ShowDiagramDescription();
  emit CaptureInstalled();
}

// Both roads of a capture (acquisition and file) come through InstallCapture, so the text
// alternative is renewed there, for the samples and the frequency now in place.
void TSDIAppForm::ShowDiagramDescription() {
  PaintBox1->setAccessibleDescription(QString::fromStdString(
      DiagramDescription(SampleBuffer.size(), ActiveSettings.FrequencyIndex)));
}

// Another application may have drawn over the diagram while we were inactive.
void TSDIAppForm::appEvKVXActivate() { PaintBox1->Repaint(); }

}  // namespace kvx
