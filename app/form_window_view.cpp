/*
 * Adapts the main window to FormView. Every getter except Capture reads the window's widgets or
 * fields when it is called, while Capture returns the snapshot in capture_ of the samples,
 * settings and file name. The constructor takes that snapshot once, retakes it only when an
 * installed capture has samples, and renames it only when the title changes for the same samples.
 * The window's zoom, scroll, cursor and colour signals are forwarded unchanged, and the diagram's
 * paint hook calls PaintOnDiagram on the same canvas.
 */
#include "app/form_window_view.h"

#include "app/sdimain.h"
#include "cursors/cursor_controls.h"
#include "platform/paint_box.h"
#include "platform/scroll_box.h"

namespace kvx {

FormWindowView::FormWindowView(TSDIAppForm& form) : FormView(&form), form_(form) {
  const auto take = [this] {
    // make_shared copies the window's buffer, so the snapshot stays unchanged while the window's
    // own buffer is refilled.
    capture_.Samples = std::make_shared<const SampleBuffer>(form_.SampleBuffer);
    capture_.Settings = form_.ActiveSettings;
    capture_.FileName = form_.CurrentFileName;
  };
  take();
  connect(&form_, &TSDIAppForm::CaptureInstalled, this, [this, take] {
    emit CaptureInstalled();
    // An installed capture without samples builds no traces: the diagram still shows the one
    // before.
    if (form_.SampleBuffer.empty()) return;
    take();
    emit CaptureChanged();
  });
  // Save renames the capture on screen, as the window's title shows; a capture being acquired
  // meanwhile is another capture, and keeps the name of the one shown.
  connect(&form_, &QWidget::windowTitleChanged, this, [this] {
    // A title change that keeps the same name, or that comes with samples no longer equal to the
    // snapshot, leaves capture_ alone; the constructor's snapshot keeps Samples non-null for this
    // dereference.
    if (form_.CurrentFileName == capture_.FileName || form_.SampleBuffer != *capture_.Samples)
      return;
    capture_.FileName = form_.CurrentFileName;
    emit CaptureRenamed();
  });
  connect(&form_, &TSDIAppForm::ZoomApplied, this, &FormView::ZoomApplied);
  connect(&form_, &TSDIAppForm::ViewScrolled, this, &FormView::ViewScrolled);
  connect(&form_, &TSDIAppForm::CursorsMoved, this, &FormView::CursorsMoved);
  connect(&form_, &TSDIAppForm::ColorsChanged, this, &FormView::ColorsChanged);
  form_.PaintBox1->OnPaintAdditions = [this] { PaintOnDiagram(form_.PaintBox1->canvas()); };
}

std::int32_t FormWindowView::Zoom() const { return form_.ZoomFactor; }

std::int32_t FormWindowView::DiagramWidth() const { return form_.PaintBox1->width(); }

std::int32_t FormWindowView::ViewLeft() const { return form_.ScrollBox1->HorzPosition(); }

std::int32_t FormWindowView::ViewWidth() const { return form_.ScrollBox1->viewport()->width(); }

std::int32_t FormWindowView::ViewTop() const { return form_.ScrollBox1->VertPosition(); }

std::int32_t FormWindowView::ViewHeight() const { return form_.ScrollBox1->viewport()->height(); }

RowLayout FormWindowView::Layout() const { return form_.Layout(); }

TColor FormWindowView::Background() const { return form_.ScrollBox1->Color(); }

TColor FormWindowView::Lines() const { return form_.LinesColor; }

std::vector<CursorMark> FormWindowView::PlacedCursors() const {
  std::vector<CursorMark> marks;
  for (const CursorId id : kCursorIds) {
    const std::int32_t x = CursorLine(form_, id).X1;
    // A cursor is listed only when it is switched on and placed. For example, on a white 0xFFFFFF
    // background a 0xFF0000 pen gives XOR 0x00FFFF, whose complement masked to 24 bits is
    // 0xFF0000, so the mark shows red.
    if (!IsCursorOn(form_, id) || x == kCursorNotPlaced) continue;
    // The not-xor pen shows NOT(background XOR pen).
    marks.push_back({id, x, ~(Background() ^ CursorColor(form_, id)) & 0xFFFFFFu});
  }
  return marks;
}

void FormWindowView::CentreOn(std::int32_t x) const { CentreDiagramOn(form_, x); }

QWidget& FormWindowView::WindowParent() const { return form_; }

QWidget& FormWindowView::Diagram() const { return *form_.PaintBox1; }

UiServices& FormWindowView::Ui() const { return form_.Ui(); }

void FormWindowView::RepaintDiagram() const { form_.PaintBox1->Repaint(); }

}  // namespace kvx
