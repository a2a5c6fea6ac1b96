#pragma once
// The scroll box around the diagram: a window onto a paint box that may be far larger, with
// both bars tracking, and a colour that shows wherever the paint box draws nothing.
#include <QFrame>
#include <QScrollArea>

#include "view/color.h"

namespace kvx {

class ScrollBox : public QScrollArea {
  Q_OBJECT
 public:
  explicit ScrollBox(QWidget* parent);

  TColor Color() const { return color_; }
  void SetColor(TColor color);

  int HorzPosition() const;
  void SetHorzPosition(int position);  // kept within the scroll range
  int VertPosition() const;
  void SetVertPosition(int position);

  // Brings the scroll range in line with the size of the widget inside at once. Qt does this
  // on the widget's resize event, which a window that is not shown gets only when it is shown;
  // a position set before that would be held to the old range.
  void UpdateScrollRange();

 signals:
  // The part of the widget inside that can be seen moved or changed size.
  void ViewChanged();

 protected:
  // The wheel scrolls vertically, Shift with the wheel and a horizontal wheel horizontally; so
  // does the plain wheel when there is no vertical range.
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TColor color_ = clWhite;
};

}  // namespace kvx

namespace kvx {

// A framed box whose contents can be moved vertically by the program; it shows no scroll bar
// of its own. The channel labels and buttons live in it and follow the diagram's scrolling.
class PanelBox : public QFrame {
  Q_OBJECT
 public:
  explicit PanelBox(QWidget* parent);
  QWidget* Contents() const { return contents_; }
  // Moves the contents by dy pixels (positive = down).
  void ScrollContentsBy(int dy);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* contents_;
};

}  // namespace kvx
