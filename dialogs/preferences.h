#pragma once
// The Preferences dialog: the background of the waveform area and the colour of the traces.
// Made for one use; the main window takes the two colours on OK.
#include <QDialog>
#include <QFrame>

#include "platform/color_panel.h"
#include "view/color.h"

class QLabel;
class QPushButton;

namespace kvx {

class UiServices;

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
