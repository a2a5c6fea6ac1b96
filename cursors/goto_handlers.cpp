// The Goto buttons: scroll the diagram so that a cursor stands in the middle of the view, or as
// near to it as the start of the capture allows. Qt keeps the position within the scroll range,
// so a cursor near the end stops the view at the end.
#include "cursors/cursor_controls.h"
#include "platform/scroll_box.h"

namespace kvx {

// The middle is taken from the scroll box's outer width, frame and vertical bar included.
void CentreDiagramOn(TSDIAppForm& form, std::int32_t x) {
  const std::optional<std::int32_t> position = GotoScrollPosition(x, form.ScrollBox1->width());
  if (position) form.ScrollBox1->SetHorzPosition(*position);
}

namespace {
void GotoCursor(TSDIAppForm& form, CursorId id) { CentreDiagramOn(form, CursorPosition(form, id)); }
}  // namespace

void TSDIAppForm::ToolButton13Click() { GotoCursor(*this, CursorId::X); }
void TSDIAppForm::ToolButton14Click() { GotoCursor(*this, CursorId::Y); }
void TSDIAppForm::ToolButton15Click() { GotoCursor(*this, CursorId::Z); }

}  // namespace kvx
