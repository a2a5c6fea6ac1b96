#pragma once
// The About box: product name and version. Made once at start and kept, hidden, until the end.
#include <QDialog>

class QLabel;
class QPushButton;

namespace kvx {

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QPushButton* OKButton;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace kvx
