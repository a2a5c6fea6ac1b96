#pragma once
// The Preferences dialog: the background of the waveform area and the colour of the traces.
// Made for one use; the main window takes the two colours on OK.
#include <QDialog>
#include <QFrame>
#include <functional>

#include "view/color.h"

class QLabel;
class QPushButton;

namespace kvx {

class UiServices;

// A colour swatch that reports a press of any mouse button.
class ColorPanel : public QFrame {
  Q_OBJECT
 public:
  explicit ColorPanel(QWidget* parent);
  void SetColor(TColor color);
  TColor Color() const { return color_; }
  std::function<void(ColorPanel* sender)> OnMouseDown;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TColor color_ = clBlack;
};

class TfrmPreferences : public QDialog {
  Q_OBJECT
 public:
  TfrmPreferences(UiServices& ui, QWidget* owner);

  TColor BackgroundColor = clBlack;
  TColor LinesColor = clBlack;

  QFrame* bvlBackground;
  QFrame* bvlLines;
  ColorPanel* pnlBackgroundColor;
  QLabel* Label1;
  ColorPanel* pnlLinesColor;
  QLabel* Label2;
  QPushButton* btnOK;
  QPushButton* btnCancel;

  void FormShow();
  void pnlBackgroundColorMouseDown(ColorPanel* sender);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  UiServices& ui_;
  TColor lastChosen_ = clBlack;  // the colour dialog opens with what it returned last
};

}  // namespace kvx
