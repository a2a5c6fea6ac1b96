// Handlers of controls whose behaviour is still being built. Each block moves to its own
// folder as its subsystem lands; until then the control exists and a click changes nothing.
#include "app/sdimain.h"

namespace kvx {

// Zoom.
void TSDIAppForm::ToolButton4Click() {}
void TSDIAppForm::ToolButton6Click() {}
void TSDIAppForm::N1001Click() {}
void TSDIAppForm::N2001Click() {}
void TSDIAppForm::N4001Click() {}
void TSDIAppForm::N8001Click() {}
void TSDIAppForm::ApplyZoom() {}

// Cursors.
void TSDIAppForm::ToolButton8Click() {}
void TSDIAppForm::ToolButton9Click() {}
void TSDIAppForm::ToolButton10Click() {}
void TSDIAppForm::Xcursor1Click() {}
void TSDIAppForm::Ycursor1Click() {}
void TSDIAppForm::Zcursor1Click() {}
void TSDIAppForm::ToolButton11Click() {}
void TSDIAppForm::SelectNextCursor() {}
void TSDIAppForm::ClearCursor(CursorId) {}
void TSDIAppForm::DrawCursors() {}
void TSDIAppForm::DrawCursorFlag(CursorId, std::int32_t) {}
void TSDIAppForm::PaintBox1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TSDIAppForm::PaintBox1MouseMove(Qt::KeyboardModifiers, int, int) {}
void TSDIAppForm::PaintBox1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TSDIAppForm::MoveCursor(CursorId, std::int32_t) {}
void TSDIAppForm::RescaleCursors(std::int32_t) {}
std::int32_t TSDIAppForm::SnapToSample(std::int32_t x) const { return x; }
QString TSDIAppForm::TimeText(std::int32_t) const { return QString(); }
QString TSDIAppForm::FrequencyText(std::int32_t) const { return QString(); }
void TSDIAppForm::StatusBarMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TSDIAppForm::ToolButton13Click() {}
void TSDIAppForm::ToolButton14Click() {}
void TSDIAppForm::ToolButton15Click() {}


}  // namespace kvx
