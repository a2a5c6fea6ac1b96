/*
 * Lays the status panels out as labels side by side from x 0, each at its given width. Each
 * label's left edge and width are kept, so that a resize can stretch the last one and a caller can
 * match a press's x against PanelLeft. ProgressBar keeps its own clamped position so that a change
 * of maximum can reapply it.
 */
#include "platform/status_bar.h"

#include <QLabel>
#include <QMouseEvent>
#include <algorithm>

#include "platform/accessibility.h"
#include "platform/dialog_font.h"

namespace kvx {

namespace {
constexpr int kBarHeight = 20;
}

StatusBar::StatusBar(const std::vector<PanelSpec>& panels, QWidget* parent) : QFrame(parent) {
  InstallAccessibleInterfaces();
  setAccessibleName(QStringLiteral("Status bar"));
  setFixedHeight(kBarHeight);
  setFont(DialogFont());
  int left = 0;
  // For example, widths 100, 50 and 200 give lefts 0, 100 and 150, and a minimum bar width of 350.
  for (std::size_t i = 0; i < panels.size(); ++i) {
    auto* label = new QLabel(this);
    label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setGeometry(left, 0, panels[i].Width, kBarHeight);
    label->setIndent(2);
    label->setTextFormat(Qt::PlainText);
    label->setAccessibleDescription(panels[i].Description);
    // Presses go to the bar itself, which decides by x.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    panels_.push_back(label);
    lefts_.push_back(left);
    widths_.push_back(panels[i].Width);
    left += panels[i].Width;
  }
  setMinimumWidth(left);
}

QString StatusBar::PanelText(int index) const { return Panel(index)->text(); }

void StatusBar::SetPanelText(int index, const QString& text) { Panel(index)->setText(text); }

int StatusBar::PanelLeft(int index) const { return lefts_.at(static_cast<std::size_t>(index)); }

void StatusBar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (panels_.empty()) return;
  QLabel* last = panels_.back();
  // The last panel reaches the bar's right edge but never shrinks below its own width. For
  // example, a 500-wide bar with the last panel at left 150 and width 200 makes that panel 350
  // wide; a 300-wide bar leaves it at 200.
  last->resize(std::max(widths_.back(), width() - lefts_.back()), last->height());
}

QSize StatusBar::sizeHint() const { return QSize(minimumWidth(), kBarHeight); }

void StatusBar::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown) {
    const QPoint p = event->position().toPoint();
    OnMouseDown(event->button(), event->modifiers(), p.x(), p.y());
  }
  QFrame::mousePressEvent(event);
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  setRange(0, 100);
  SetPosition(0);
}

void ProgressBar::SetPosition(int position) {
  // std::max keeps the upper bound no lower than the lower one, which std::clamp requires. For
  // example, 150 in 0..100 shows 100.
  position_ = std::clamp(position, minimum(), std::max(minimum(), maximum()));
  setValue(position_);
}

void ProgressBar::SetMaximum(int maximum) {
  // A new range outside the current value would reset the bar; keep the position clamped.
  setMaximum(maximum);
  // This reapplies the already clamped position, so with position 70, lowering the maximum to 40
  // leaves 40, and raising it again does not bring back 70.
  SetPosition(position_);
}

}  // namespace kvx
