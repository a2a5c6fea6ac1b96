/*
 * Centres a window by its outer size, which is the client size grown by frame margins. The margins
 * come from the window itself or, before it is framed, from the active window. Example: 217x214
 * grown by (1,30,1,1) gives 219x245, which lands at (850,417) on a 1920x1080 screen.
 */
#include "platform/window_placement.h"

#include <QApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace kvx {
namespace {

// Null margins, meaning all four are zero, mark a window not yet framed. Another window lends its
// margins only if it differs from this one and has a handle; otherwise no frame is assumed.
QMargins FrameOf(const QWidget& window) {
  if (const QWindow* handle = window.windowHandle(); handle && !handle->frameMargins().isNull())
    return handle->frameMargins();
  const QWidget* active = QApplication::activeWindow();
  if (active && active != &window && active->windowHandle())
    return active->windowHandle()->frameMargins();
  return {};
}

}  // namespace

void CentreOnScreen(QWidget& window) {
  const QScreen* screen = window.screen();
  if (screen == nullptr) return;
  const QSize outer = window.size().grownBy(FrameOf(window));
  const QRect area = screen->geometry();
  // The position of a top-level window is that of its frame.
  window.move(area.x() + (area.width() - outer.width()) / 2,
              area.y() + (area.height() - outer.height()) / 2);
}

}  // namespace kvx
