#pragma once
// Where our dialogs appear.
class QWidget;

namespace kvx {

// Moves a top-level window so that its outer frame (title bar and borders included) lies in the
// middle of its screen. Before a window manager has framed the window its frame is not known
// yet; the frame of the active window, which it has framed, stands in for it. Without a window
// manager there is no frame at all.
void CentreOnScreen(QWidget& window);

}  // namespace kvx
