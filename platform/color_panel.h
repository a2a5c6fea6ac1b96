#pragma once
// A colour swatch that the user presses to choose its colour: with any mouse button, or with
// Space or Return when it has the keyboard focus (Tab reaches it). Assistive technology hears
// its purpose (the accessible name its owner gives it) and its colour.
#include <QFrame>
#include <functional>

#include "view/color.h"

namespace kvx {

class ColorPanel : public QFrame {
  Q_OBJECT
 public:
  explicit ColorPanel(QWidget* parent);
  void SetColor(TColor color);
  TColor Color() const { return color_; }
  // A press of any mouse button, Space or Return; also the accessible Press action.
  std::function<void(ColorPanel* sender)> OnMouseDown;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TColor color_ = clBlack;
};

// How a colour is announced: "#FFFBF0 (red 255, green 251, blue 240)".
QString ColorDescription(TColor color);

}  // namespace kvx
