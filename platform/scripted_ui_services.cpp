#include "platform/scripted_ui_services.h"

#include <QDialog>

namespace kvx {

MessageButton ScriptedUiServices::MessageBox(const MessageBoxRequest& request) {
  Messages.push_back(request);
  if (!MessageAnswers.empty()) {
    const MessageButton answer = MessageAnswers.front();
    MessageAnswers.pop_front();
    return answer;
  }
  // Buttons are tried in the fixed order OK, Yes, No, Cancel. For example, Yes|No|Cancel answers
  // Yes, and a mask with none of these four answers Cancel.
  for (MessageButton b : {mbOK, mbYes, mbNo, mbCancel})
    if (request.Buttons & b) return b;
  return mbCancel;
}

// The hook runs even when no answer is queued. A queued nullopt is used up like a file name and
// reports a cancel, so a test can cancel one dialog and answer the next.
std::optional<QString> ScriptedUiServices::NextFile() {
  if (DuringFileDialog) DuringFileDialog();
  if (FileAnswers.empty()) return std::nullopt;
  const bool chosen = FileAnswers.front().has_value();
  const QString name = chosen ? *FileAnswers.front() : QString();
  FileAnswers.pop_front();
  if (!chosen) return std::nullopt;
  return name;
}

std::optional<QString> ScriptedUiServices::OpenFileName(const FileDialogRequest& request) {
  FileDialogs.push_back({false, request});
  return NextFile();
}

std::optional<QString> ScriptedUiServices::SaveFileName(const FileDialogRequest& request) {
  FileDialogs.push_back({true, request});
  return NextFile();
}

std::optional<TColor> ScriptedUiServices::ChooseColor(TColor initial) {
  ColorDialogs.push_back(initial);
  if (ColorAnswers.empty()) return std::nullopt;
  const std::optional<TColor> answer = ColorAnswers.front();
  ColorAnswers.pop_front();
  return answer;
}

int ScriptedUiServices::ExecModal(QDialog& dialog) {
  ModalDialogs.push_back(&dialog);
  if (ModalActions.empty()) return QDialog::Rejected;
  // The action is taken off the queue before it runs, so a modal dialog it opens in turn gets the
  // following action.
  const auto action = std::move(ModalActions.front());
  ModalActions.pop_front();
  return action(dialog);
}

}  // namespace kvx
