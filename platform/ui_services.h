#pragma once
// Everything that blocks on the user or needs the real screen goes through this interface:
// message boxes, file and colour dialogs, modal dialogs, the screen size and ending the
// application. The application uses the Qt implementation; tests use a scripted one.
#include <QSize>
#include <QString>
#include <optional>

#include "view/color.h"

class QDialog;

namespace kvx {

enum class MessageKind { Plain, Information, Warning, Error, Confirmation };

// Buttons of a message box, combinable; a box closed without a button answers mbCancel.
enum MessageButton : int { mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8 };
using MessageButtons = int;

struct MessageBoxRequest {
  MessageKind Kind = MessageKind::Plain;
  QString Caption;
  QString Text;
  MessageButtons Buttons = mbOK;
};

// A filter in the form "Description|pattern[|Description|pattern...]".
struct FileDialogRequest {
  QString Filter;
  int FilterIndex = 1;
  // The file name a save dialog proposes, in the folder of the last one saved; empty: the last
  // name saved.
  QString ProposedName;
};

class UiServices {
 public:
  virtual ~UiServices() = default;

  virtual MessageButton MessageBox(const MessageBoxRequest& request) = 0;
  virtual std::optional<QString> OpenFileName(const FileDialogRequest& request) = 0;
  virtual std::optional<QString> SaveFileName(const FileDialogRequest& request) = 0;
  virtual std::optional<TColor> ChooseColor(TColor initial) = 0;
  // Shows a dialog modally and returns its result (QDialog::Accepted or Rejected).
  virtual int ExecModal(QDialog& dialog) = 0;
  virtual QSize ScreenSize() const = 0;
  // Asks the application to end once its message loop processes the request.
  virtual void TerminateApplication() = 0;

  // A message dialog with the standard caption of its kind ("Error", "Confirm", ...).
  MessageButton MessageDlg(MessageKind kind, const QString& text, MessageButtons buttons);
};

// The standard caption of a message dialog of this kind.
QString StandardCaption(MessageKind kind);

}  // namespace kvx
