#include "platform/qt_ui_services.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>

namespace kvx {
namespace {

// A message box whose text breaks only where the text says so. Qt wraps a text wider than half
// the screen at word boundaries, which on a small screen put "800*600" of the screen check on a
// line of its own. Only a text too wide for the whole screen is still wrapped.
class LinesAsWrittenBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  // Qt sizes the box (and chooses to wrap) when it is shown and whenever its layout changes.
  bool event(QEvent* event) override {
    const bool handled = QMessageBox::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
      KeepLinesAsWritten();
    return handled;
  }

 private:
  void KeepLinesAsWritten() {
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr || !label->wordWrap() || layout() == nullptr) return;
    label->setWordWrap(false);
    layout()->activate();
    const QSize needed = layout()->totalMinimumSize();
    if (needed.width() <= screen()->availableGeometry().width())
      setFixedSize(qMax(needed.width(), width()), needed.height());
    else
      label->setWordWrap(true);
    // The changes above asked for a new layout, which would size the box Qt's way again.
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
  }
};

// The name a save dialog starts with: the proposed one beside the last file saved.
QString Proposed(const FileDialogRequest& request, const QString& lastSaved) {
  if (request.ProposedName.isEmpty()) return lastSaved;
  if (lastSaved.isEmpty()) return request.ProposedName;
  return QFileInfo(lastSaved).dir().filePath(request.ProposedName);
}

}  // namespace

QString ToQtNameFilters(const QString& filter, QString* selected, int filterIndex) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& description = parts[i];
    const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
    // Descriptions usually name their patterns already: "KVX files (*.kvx)".
    filters << (description.contains(QLatin1Char('(')) ? description
                                                       : description + " (" + patterns + ")");
  }
  if (selected && filterIndex >= 1 && filterIndex <= filters.size())
    *selected = filters[filterIndex - 1];
  return filters.join(QStringLiteral(";;"));
}

MessageButton QtUiServices::MessageBox(const MessageBoxRequest& request) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (request.Kind) {
    case MessageKind::Information: icon = QMessageBox::Information; break;
    case MessageKind::Warning: icon = QMessageBox::Warning; break;
    case MessageKind::Error: icon = QMessageBox::Critical; break;
    case MessageKind::Confirmation: icon = QMessageBox::Question; break;
    case MessageKind::Plain: break;
  }
  LinesAsWrittenBox box(icon, request.Caption, request.Text, QMessageBox::NoButton,
                        QApplication::activeWindow());
  const struct {
    MessageButton ours;
    QMessageBox::StandardButton qt;
  } map[] = {{mbOK, QMessageBox::Ok},
             {mbCancel, QMessageBox::Cancel},
             {mbYes, QMessageBox::Yes},
             {mbNo, QMessageBox::No}};
  for (const auto& m : map)
    if (request.Buttons & m.ours) box.addButton(m.qt);
  box.setEscapeButton(request.Buttons & mbCancel ? QMessageBox::Cancel : QMessageBox::Ok);
  const int answer = box.exec();
  for (const auto& m : map)
    if (answer == m.qt) return m.ours;
  return mbCancel;
}

std::optional<QString> QtUiServices::OpenFileName(const FileDialogRequest& request) {
  QString selected;
  const QString filters = ToQtNameFilters(request.Filter, &selected, request.FilterIndex);
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Whatever name the user types comes back, so that the program's own checks answer for a
  // file that does not exist. A native open dialog would refuse such a name with its own box.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilters(filters.split(QStringLiteral(";;")));
  dialog.selectNameFilter(selected);
  if (!lastOpened_.isEmpty()) {
    dialog.setDirectory(QFileInfo(lastOpened_).absolutePath());
    dialog.selectFile(lastOpened_);
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList names = dialog.selectedFiles();
  if (names.isEmpty() || names.front().isEmpty()) return std::nullopt;
  lastOpened_ = names.front();
  return lastOpened_;
}

std::optional<QString> QtUiServices::SaveFileName(const FileDialogRequest& request) {
  QString selected;
  const QString filters = ToQtNameFilters(request.Filter, &selected, request.FilterIndex);
  // The program asks about overwriting itself, after it has settled the final name.
  const QString name = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                    Proposed(request, lastSaved_), filters,
                                                    &selected, QFileDialog::DontConfirmOverwrite);
  if (name.isEmpty()) return std::nullopt;
  lastSaved_ = name;
  return name;
}

std::optional<TColor> QtUiServices::ChooseColor(TColor initial) {
  const QColor chosen = QColorDialog::getColor(
      QColor(RedOf(initial), GreenOf(initial), BlueOf(initial)), QApplication::activeWindow());
  if (!chosen.isValid()) return std::nullopt;
  return static_cast<TColor>(chosen.red()) | (static_cast<TColor>(chosen.green()) << 8) |
         (static_cast<TColor>(chosen.blue()) << 16);
}

int QtUiServices::ExecModal(QDialog& dialog) { return dialog.exec(); }

QSize QtUiServices::ScreenSize() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize();
}

void QtUiServices::TerminateApplication() {
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

}  // namespace kvx
