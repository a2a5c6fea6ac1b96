// The Settings command: edits the pending settings, which the next GO commits. A change of
// trigger mode also resets the trigger pattern, since a pattern of one mode means nothing in
// another.
#include <QComboBox>
#include <QRadioButton>
#include <memory>

#include "app/sdimain.h"
#include "platform/status_bar.h"
#include "platform/ui_services.h"
#include "settings/settings_dialog.h"
#include "settings/trigger_glyphs.h"

namespace kvx {

namespace {

int IndexOf(const char* const* names, int count, const std::string& value) {
  for (int i = 0; i < count; ++i)
    if (value == names[i]) return i;
  return -1;
}

}  // namespace

void TSDIAppForm::Settings1Click() { ToolButton18Click(); }

void TSDIAppForm::ToolButton18Click() {
  auto dialog = std::make_unique<TForm1>(this);

  dialog->ComboBoxCOMPort->setCurrentIndex(
      IndexOf(kPortNames, kPortCount, PendingSettings.PortName));
  if (PendingSettings.TriggerMode == AutoCmp) dialog->RadioButton1->setChecked(true);
  if (PendingSettings.TriggerMode == AutoEdge) dialog->RadioButton3->setChecked(true);
  if (PendingSettings.TriggerMode == Manual) dialog->RadioButton2->setChecked(true);
  dialog->ComboBoxFreq->setCurrentIndex(
      PendingSettings.FrequencyIndex < kFrequencyCount ? PendingSettings.FrequencyIndex : -1);
  int sizeIndex = -1;
  for (int i = 0; i < kBufferSizeCount; ++i)
    if (kBufferSizes[i] == PendingSettings.BufferSize) sizeIndex = i;
  dialog->ComboBoxSamNum->setCurrentIndex(sizeIndex);
  dialog->setWindowIcon(ImageList1.Icon(20));

  if (Ui().ExecModal(*dialog) != QDialog::Accepted) return;

  const std::uint8_t oldMode = PendingSettings.TriggerMode;
  if (dialog->ComboBoxCOMPort->currentIndex() >= 0) {
    const std::string port = dialog->ComboBoxCOMPort->currentText().toStdString();
    if (IndexOf(kPortNames, kPortCount, port) >= 0) PendingSettings.PortName = port;
  }
  if (dialog->RadioButton1->isChecked())
    PendingSettings.TriggerMode = AutoCmp;
  else if (dialog->RadioButton2->isChecked())
    PendingSettings.TriggerMode = Manual;
  else if (dialog->RadioButton3->isChecked())
    PendingSettings.TriggerMode = AutoEdge;
  if (dialog->ComboBoxFreq->currentIndex() >= 0) {
    const int frequency = IndexOf(kFrequencyNames, kFrequencyCount,
                                  dialog->ComboBoxFreq->currentText().toStdString());
    if (frequency >= 0) PendingSettings.FrequencyIndex = static_cast<std::uint8_t>(frequency);
  }
  if (dialog->ComboBoxSamNum->currentIndex() >= 0) {
    PendingSettings.BufferSize = dialog->ComboBoxSamNum->currentText().toUInt();
    ProgressBar->SetMaximum(static_cast<int>(PendingSettings.BufferSize));
  }

  if (PendingSettings.TriggerMode == oldMode) return;
  // A new mode starts from a plain pattern: every level low and, for Auto EDGE, a falling
  // edge on channel 1. Manual keeps the pattern for a later change back; its buttons mean
  // nothing meanwhile and are disabled and blank.
  if (PendingSettings.TriggerMode != Manual) {
    TriggerLevels.fill(0);
    if (PendingSettings.TriggerMode == AutoEdge) EdgeChannel = 0;
  }
  if (const std::optional<ChannelButtonStates> buttons = ChannelButtonsForPattern(
          PendingSettings.TriggerMode, TriggerPattern{TriggerLevels, EdgeChannel}))
    ShowChannelButtons(*buttons);
}

}  // namespace kvx
