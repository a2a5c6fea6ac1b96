#pragma once
// A UiServices for tests: it records every request and answers from queues the test fills.
// With nothing queued, a message box answers its first button and every dialog is cancelled.
#include <deque>
#include <functional>
#include <vector>

#include "platform/ui_services.h"

namespace kvx {

class ScriptedUiServices : public UiServices {
 public:
  struct FileDialogCall {
    bool Save = false;
    FileDialogRequest Request;
  };

  explicit ScriptedUiServices(QSize screen = QSize(1024, 768)) : screen_(screen) {}

  // Answers, used in order.
  std::deque<MessageButton> MessageAnswers;
  std::deque<std::optional<QString>> FileAnswers;
  std::deque<std::optional<TColor>> ColorAnswers;
  // Acts on a modal dialog (sets its controls) and returns its result.
  std::deque<std::function<int(QDialog&)>> ModalActions;
  // Runs while a file dialog is open, before it answers: what may happen meanwhile (a timer
  // tick, another program changing the file system).
  std::function<void()> DuringFileDialog;

  // What was asked.
  std::vector<MessageBoxRequest> Messages;
  std::vector<FileDialogCall> FileDialogs;
  std::vector<TColor> ColorDialogs;  // the colour each colour dialog opened with
  std::vector<QDialog*> ModalDialogs;
  int TerminateRequests = 0;

  MessageButton MessageBox(const MessageBoxRequest& request) override;
  std::optional<QString> OpenFileName(const FileDialogRequest& request) override;
  std::optional<QString> SaveFileName(const FileDialogRequest& request) override;
  std::optional<TColor> ChooseColor(TColor initial) override;
  int ExecModal(QDialog& dialog) override;
  QSize ScreenSize() const override { return screen_; }
  void TerminateApplication() override { ++TerminateRequests; }

  void SetScreenSize(QSize size) { screen_ = size; }

 private:
  std::optional<QString> NextFile();
  QSize screen_;
};

}  // namespace kvx
