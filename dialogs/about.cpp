/*
 * Builds the fixed-size About box: the application icon, the product name and version from the
 * app's constants, two captions, and an OK button that accepts the dialog. The constructor lays
 * out every widget at fixed coordinates inside a sunken panel. Each time the box is shown it is
 * centred on the screen and OK takes the focus.
 */
#include "dialogs/about.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "app/app_info.h"
#include "platform/dialog_font.h"
#include "platform/image_list.h"
#include "platform/window_placement.h"

namespace kvx {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About Korvex"));
  setFixedSize(257, 177);
  setFont(DialogFont());
  // Title and close button only, so the box cannot be minimised, maximised or resized.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  // Labels take WindowText from the dialog's palette, so all the text is drawn black whatever the
  // platform theme says.
  QPalette black = palette();
  black.setColor(QPalette::WindowText, Qt::black);
  setPalette(black);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setGeometry(8, 8, 241, 121);

  ProgramIcon = new QLabel(panel);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setGeometry(8, 16, 33, 33);
  ProgramIcon->setPixmap(ApplicationIcon().pixmap(32, 32));
  ProgramIcon->setAccessibleName(QStringLiteral("Korvex icon"));

  ProductName = new QLabel(QStringLiteral("Product Name: ") + QLatin1String(kProductName), panel);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  ProductName->move(56, 16);
  // Sized to its text, so a longer product name widens the label instead of being cut off.
  ProductName->adjustSize();

  Version = new QLabel(QStringLiteral("Version: ") + QLatin1String(kVersion), panel);
  Version->setObjectName(QStringLiteral("Version"));
  Version->move(56, 40);
  Version->adjustSize();

  auto* maker = new QLabel(QStringLiteral("Client for the eight-channel analyser"), panel);
  maker->setObjectName(QStringLiteral("Copyright"));
  maker->move(8, 64);
  maker->adjustSize();

  auto* maker2 = new QLabel(QStringLiteral("Made by the Korvex developers"), panel);
  maker2->setObjectName(QStringLiteral("Comments"));
  maker2->setGeometry(8, 88, 185, 17);
  // Wraps inside its fixed 185-pixel width.
  maker2->setWordWrap(true);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setGeometry(8, 138, 241, 31);
  // Return closes the box through OK.
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// The box is made once and shown many times, so centring and focus are redone on every show, after
// the base class has shown it.
void TAboutBox::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(*this);
  OKButton->setFocus(Qt::OtherFocusReason);
}

}  // namespace kvx
