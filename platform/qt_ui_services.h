#pragma once
#include <QString>

#include "platform/ui_services.h"

namespace kvx {

// The real dialogs. Each file dialog remembers the folder and name it returned last, so that
// it opens where the user left it.
class QtUiServices : public UiServices {
 public:
  MessageButton MessageBox(const MessageBoxRequest& request) override;
  std::optional<QString> OpenFileName(const FileDialogRequest& request) override;
  std::optional<QString> SaveFileName(const FileDialogRequest& request) override;
  std::optional<TColor> ChooseColor(TColor initial) override;
  int ExecModal(QDialog& dialog) override;
  QSize ScreenSize() const override;
  void TerminateApplication() override;

 private:
  QString lastOpened_;
  QString lastSaved_;
};

// "KVX files (*.kvx)|*.kvx" as a Qt name filter list.
QString ToQtNameFilters(const QString& filter, QString* selected, int filterIndex);

}  // namespace kvx
