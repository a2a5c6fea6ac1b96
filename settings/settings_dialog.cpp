/*
 * Builds the Settings dialog by hand at fixed pixel positions: three trigger-mode radio buttons
 * over a frame, two drop-down lists in the Sampling box, one in the COM Port box, and OK and
 * Cancel wired to accept and reject. The lists are filled from the tables in capture_settings.h,
 * so their item texts match the names the Settings command looks up on OK. Each list starts with
 * no selection until the caller sets one. The dialog is recentred every time it is shown.
 */
#include "settings/settings_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/dialog_font.h"
#include "platform/window_placement.h"
#include "settings/capture_settings.h"

namespace kvx {

namespace {

// Sets the Qt object name and hands back the same pointer, so that creating and naming a widget
// fit in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QComboBox* DropDownList(QWidget* parent, const char* name, QPoint at, QStringList items) {
  auto* list = Named(new QComboBox(parent), name);
  list->setEditable(false);  // only the listed items
  list->addItems(items);
  // Adding items to an empty list selects item 0. Resetting to -1 means no selection, which the
  // Settings command reads as leaving that setting unchanged.
  list->setCurrentIndex(-1);
  list->move(at);
  list->setFixedWidth(73);
  return list;
}

}  // namespace

TForm1::TForm1(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("Settings"));
  // Only a title and a close button are shown, and the size cannot be changed by the user.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(217, 214);
  setFont(DialogFont());
  // The radio buttons are 73 pixels wide: keep the gap beside their mark small enough for
  // "Auto EDGE" to fit.
  setStyleSheet(QStringLiteral("QRadioButton { spacing: 2px; }"));

  // The trigger frame holds no items of its own: the three radio buttons are the dialog's and
  // exclude one another as siblings.
  RadioGroup1 = Named(new QGroupBox(QStringLiteral("Trigger"), this), "RadioGroup1");
  RadioGroup1->setGeometry(8, 8, 89, 169);
  RadioButton1 = Named(new QRadioButton(QStringLiteral("Auto CMP"), this), "RadioButton1");
  RadioButton1->setGeometry(16, 32, 73, 17);
  // One mode is checked from the start, so a mode stays selected even when the caller's pending
  // mode matches none of the three.
  RadioButton1->setChecked(true);
  RadioButton3 = Named(new QRadioButton(QStringLiteral("Auto EDGE"), this), "RadioButton3");
  RadioButton3->setGeometry(16, 88, 73, 17);
  RadioButton2 = Named(new QRadioButton(QStringLiteral("Manual"), this), "RadioButton2");
  RadioButton2->setGeometry(16, 144, 57, 17);

  QStringList frequencies, sizes, ports;
  // Item order follows the tables, so a list index equals the setting's table index, for example 1
  // for 200kHz.
  for (const char* name : kFrequencyNames) frequencies << QString::fromLatin1(name);
  for (const std::uint32_t size : kBufferSizes) sizes << QString::number(size);
  for (const char* name : kPortNames) ports << QString::fromLatin1(name);

  GroupBox1 = Named(new QGroupBox(QStringLiteral("Sampling"), this), "GroupBox1");
  GroupBox1->setGeometry(104, 8, 105, 113);
  lbFreq = Named(new QLabel(QStringLiteral("Frequency:"), GroupBox1), "lbFreq");
  lbFreq->move(16, 16);
  // The parent is the group box, so {16, 32} is measured from the box's corner, not the dialog's.
  ComboBoxFreq = DropDownList(GroupBox1, "ComboBoxFreq", {16, 32}, frequencies);
  // With a buddy, the label's mnemonic and clicks pass focus to the list.
  lbFreq->setBuddy(ComboBoxFreq);
  lbSamples = Named(new QLabel(QStringLiteral("Buffer Size:"), GroupBox1), "lbSamples");
  lbSamples->move(16, 64);
  ComboBoxSamNum = DropDownList(GroupBox1, "ComboBoxSamNum", {16, 80}, sizes);
  lbSamples->setBuddy(ComboBoxSamNum);

  GroupBox2 = Named(new QGroupBox(QStringLiteral("COM Port"), this), "GroupBox2");
  GroupBox2->setGeometry(104, 128, 105, 49);
  ComboBoxCOMPort = DropDownList(GroupBox2, "ComboBoxCOMPort", {16, 16}, ports);
  // This list has no label of its own, so it gets an accessible name instead.
  ComboBoxCOMPort->setAccessibleName(QStringLiteral("COM Port"));

  Button1 = Named(new QPushButton(QStringLiteral("OK"), this), "Button1");
  Button1->setGeometry(24, 184, 75, 25);
  // As the default button, OK is triggered by Enter.
  Button1->setDefault(true);
  Button2 = Named(new QPushButton(QStringLiteral("Cancel"), this), "Button2");
  Button2->setGeometry(120, 184, 75, 25);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // A change in either list reaches the empty handler and takes effect only on OK.
  for (QComboBox* list : {ComboBoxFreq, ComboBoxSamNum})
    connect(list, &QComboBox::currentIndexChanged, this, &TForm1::ComboBoxFreqChange);
}

// Centred on the screen at every opening.
void TForm1::showEvent(QShowEvent* event) {
  // The base event runs first so that the shown window has its native handle, from which
  // CentreOnScreen reads the frame.
  QDialog::showEvent(event);
  CentreOnScreen(*this);
}

}  // namespace kvx
