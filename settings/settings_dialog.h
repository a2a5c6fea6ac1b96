#pragma once
// The Settings dialog: sampling frequency, buffer size, trigger mode and serial port. It is
// made for one use; the caller fills it from the pending settings and reads it back on OK.
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kvx {

class TForm1 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* owner);

  QGroupBox* RadioGroup1;
  QRadioButton* RadioButton1;  // Auto CMP
  QRadioButton* RadioButton3;  // Auto EDGE
  QRadioButton* RadioButton2;  // Manual
  QGroupBox* GroupBox1;
  QLabel* lbFreq;
  QComboBox* ComboBoxFreq;
  QLabel* lbSamples;
  QComboBox* ComboBoxSamNum;
  QGroupBox* GroupBox2;
  QComboBox* ComboBoxCOMPort;
  QPushButton* Button1;  // OK
  QPushButton* Button2;  // Cancel

  // Any frequency goes with any buffer size, so a change of either list waits for OK.
  void ComboBoxFreqChange() {}

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace kvx
