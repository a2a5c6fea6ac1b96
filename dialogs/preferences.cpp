/*
 * Builds the one-use Preferences dialog: two sunken frames, each with a colour swatch and its
 * caption, and OK and Cancel. The caller sets BackgroundColor and LinesColor after construction,
 * so the swatches are painted from them only when the dialog is shown. A click on either swatch
 * opens the colour chooser; the chosen colour goes into the field that matches the swatch's object
 * name, and both swatches are repainted. OK and Cancel only close the dialog, and the caller reads
 * the two fields only after Accepted.
 */
#include "dialogs/preferences.h"

#include <QLabel>
#include <QPushButton>

#include "platform/dialog_font.h"
#include "platform/ui_services.h"
#include "platform/window_placement.h"

namespace kvx {

TfrmPreferences::TfrmPreferences(UiServices& ui, QWidget* owner) : QDialog(owner), ui_(ui) {
  setObjectName(QStringLiteral("frmPreferences"));
  setWindowTitle(QStringLiteral("Preferences"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(193, 145);
  setFont(DialogFont());

  // Frames are children of the dialog, so Qt deletes them with it.
  const auto bevel = [this](const char* name, QRect at) {
    auto* frame = new QFrame(this);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(at);
    return frame;
  };
  bvlBackground = bevel("bvlBackground", QRect(8, 8, 177, 41));
  bvlLines = bevel("bvlLines", QRect(8, 56, 177, 41));

  // Both swatches share one click handler, which tells them apart by the object name set here;
  // renaming a swatch breaks that link.
  const auto swatch = [this](const char* name, const char* caption, int top) {
    auto* panel = new ColorPanel(this);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(16, top, 25, 25);
    panel->setAccessibleName(QString::fromLatin1(caption));
    panel->OnMouseDown = [this](ColorPanel* sender) { pnlBackgroundColorMouseDown(sender); };
    return panel;
  };
  pnlBackgroundColor = swatch("pnlBackgroundColor", "Background Color", 16);
  Label1 = new QLabel(QStringLiteral("Background Color"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(48, 24);
  pnlLinesColor = swatch("pnlLinesColor", "Lines Color", 64);
  Label2 = new QLabel(QStringLiteral("Lines Color"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->move(48, 72);

  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setGeometry(16, 112, 75, 25);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setGeometry(104, 112, 75, 25);
  // The swatches come first in the Tab order, but Return on opening still means OK.
  btnOK->setFocus();
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPreferences::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(*this);
  // Runs after the caller has set the colours, which the constructor cannot yet know.
  FormShow();
}

void TfrmPreferences::FormShow() {
  pnlBackgroundColor->SetColor(BackgroundColor);
  pnlLinesColor->SetColor(LinesColor);
}

void TfrmPreferences::pnlBackgroundColorMouseDown(ColorPanel* sender) {
  // The chooser opens on the last colour it returned, not on the clicked swatch's colour; a
  // cancelled chooser returns nothing and leaves every field unchanged.
  const std::optional<TColor> chosen = ui_.ChooseColor(lastChosen_);
  if (!chosen) return;
  lastChosen_ = *chosen;
  // A sender with any other name changes only lastChosen_.
  if (sender->objectName() == QLatin1String("pnlBackgroundColor"))
    BackgroundColor = *chosen;
  else if (sender->objectName() == QLatin1String("pnlLinesColor"))
    LinesColor = *chosen;
  // Repaints both swatches from the fields, so the clicked swatch shows the new colour.
  FormShow();
}

}  // namespace kvx
