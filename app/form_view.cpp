#include "app/form_view.h"

#include "app/sdimain.h"
#include "cursors/cursor_controls.h"
#include "platform/paint_box.h"
#include "platform/scroll_box.h"

namespace kvx {

FormView::FormView(TSDIAppForm& form) : QObject(&form), form_(form) {
  const auto take = [this] {
    capture_.Samples = std::make_shared<const SampleBuffer>(form_.SampleBuffer);
    capture_.Settings = form_.ActiveSettings;
  };
  take();
  connect(&form_, &TSDIAppForm::CaptureInstalled, this, [this, take] {
    // An installed capture without samples builds no traces: the diagram still shows the one
    // before.
    if (form_.SampleBuffer.empty()) return;
    take();
    emit CaptureChanged();
  });
}

std::int32_t FormView::Zoom() const { return form_.ZoomFactor; }

std::int32_t FormView::DiagramWidth() const { return form_.PaintBox1->width(); }

std::int32_t FormView::ViewLeft() const { return form_.ScrollBox1->HorzPosition(); }

std::int32_t FormView::ViewWidth() const { return form_.ScrollBox1->viewport()->width(); }

std::int32_t FormView::ViewTop() const { return form_.ScrollBox1->VertPosition(); }

std::int32_t FormView::ViewHeight() const { return form_.ScrollBox1->viewport()->height(); }

RowLayout FormView::Layout() const { return form_.Layout(); }

TColor FormView::Background() const { return form_.ScrollBox1->Color(); }

TColor FormView::Lines() const { return form_.LinesColor; }

std::vector<CursorMark> FormView::PlacedCursors() const {
  std::vector<CursorMark> marks;
  for (const CursorId id : kCursorIds) {
    const std::int32_t x = CursorLine(form_, id).X1;
    if (!IsCursorOn(form_, id) || x == kCursorNotPlaced) continue;
    // The not-xor pen shows NOT(background XOR pen).
    marks.push_back({id, x, ~(Background() ^ CursorColor(form_, id)) & 0xFFFFFFu});
  }
  return marks;
}

void FormView::CentreOn(std::int32_t x) const { CentreDiagramOn(form_, x); }

}  // namespace kvx
