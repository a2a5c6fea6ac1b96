/*
 * Commits the pending settings as the active ones and resizes the tool-bar label to fit its new
 * summary.
 */
#include <QLabel>

#include "app/sdimain.h"

namespace kvx {

void TSDIAppForm::CommitSettings() {
  ActiveSettings = PendingSettings;
  ShowSettingsSummary();
}

void TSDIAppForm::ShowSettingsSummary() {
  stSettings->setText(QString::fromStdString(SettingsSummary(ActiveSettings)));
  stSettings->adjustSize();
}

}  // namespace kvx
