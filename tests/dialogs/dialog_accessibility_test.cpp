// The Preferences and Settings dialogs through the keyboard and the accessibility interface.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <vector>

#include "dialogs/preferences.h"
#include "settings/settings_dialog.h"
#include "support/form_fixture.h"

namespace kvx {
namespace {

using testing::FormFixture;

QAccessibleInterface* Accessible(QObject* object) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
  EXPECT_NE(a, nullptr);
  return a;
}

// Shows the dialog as the user gets it: on screen and active.
void ShowActive(QDialog& dialog) {
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  (void)QTest::qWaitForWindowActive(&dialog);
}

TEST(PreferencesAccessibility, SwatchesAreReachedWithTabAnnouncedAndChosenFromTheKeyboard) {
  FormFixture f;
  f.ui.ColorAnswers = {clWhite, 0x00AA00, 0x0000FF};
  bool ran = false;
  f.ui.ModalActions.push_back([&](QDialog& dialog) {
    ran = true;
    auto& d = static_cast<TfrmPreferences&>(dialog);
    ShowActive(d);
    EXPECT_EQ(d.focusWidget(), d.btnOK);  // Return on opening still means OK
    std::vector<QWidget*> order;
    for (int i = 0; i < 4; ++i) {
      QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
      order.push_back(d.focusWidget());
    }
    EXPECT_EQ(order, (std::vector<QWidget*>{d.btnCancel, d.pnlBackgroundColor, d.pnlLinesColor,
                                            d.btnOK}));

    QAccessibleInterface* background = Accessible(d.pnlBackgroundColor);
    EXPECT_EQ(background->role(), QAccessible::Button);
    EXPECT_EQ(background->text(QAccessible::Name), "Background Color");
    EXPECT_EQ(background->text(QAccessible::Description), "#FFFBF0 (red 255, green 251, blue 240)");
    EXPECT_EQ(Accessible(d.pnlLinesColor)->text(QAccessible::Name), "Lines Color");

    d.pnlBackgroundColor->setFocus();
    QTest::keyClick(d.pnlBackgroundColor, Qt::Key_Space);
    EXPECT_EQ(f.ui.ColorDialogs.size(), 1u);
    EXPECT_EQ(d.BackgroundColor, clWhite);
    EXPECT_EQ(background->text(QAccessible::Description), "#FFFFFF (red 255, green 255, blue 255)");
    d.pnlLinesColor->setFocus();
    QTest::keyClick(d.pnlLinesColor, Qt::Key_Return);
    EXPECT_EQ(f.ui.ColorDialogs.size(), 2u);
    EXPECT_EQ(d.LinesColor, 0x00AA00u);
    EXPECT_TRUE(d.isVisible());  // Return chose a colour; it did not close the dialog
    background->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.ui.ColorDialogs.size(), 3u);
    EXPECT_EQ(d.BackgroundColor, 0x0000FFu);
    d.hide();
    return int(QDialog::Accepted);
  });
  f.form->Preferences1->trigger();
  ASSERT_TRUE(ran);
  EXPECT_EQ(f.form->LinesColor, 0x00AA00u);
}

// On Linux a list's accessible name is its current text (Qt's rule); what it is for comes from
// the labels it is related to: its own label and the caption of its group.
QStringList LabelsOf(QAccessibleInterface* control) {
  QStringList labels;
  for (const auto& [label, relation] : control->relations(QAccessible::Label))
    labels << label->text(QAccessible::Name);
  return labels;
}

TEST(SettingsAccessibility, EveryListIsAnnouncedByItsCaptionWithItsValue) {
  FormFixture f;
  f.form->PendingSettings = CaptureSettings{1, 4096, AutoCmp, "COM2"};
  bool ran = false;
  f.ui.ModalActions.push_back([&](QDialog& dialog) {
    ran = true;
    auto& d = static_cast<TForm1&>(dialog);
    struct Case { QComboBox* list; QStringList labels; const char* value; } cases[] = {
        {d.ComboBoxCOMPort, {"COM Port"},                 "COM2"},
        {d.ComboBoxFreq,    {"Frequency:", "Sampling"},   "200kHz"},
        {d.ComboBoxSamNum,  {"Buffer Size:", "Sampling"}, "4096"},
    };
    for (const Case& c : cases) {
      QAccessibleInterface* list = Accessible(c.list);
      EXPECT_EQ(list->role(), QAccessible::ComboBox);
      EXPECT_EQ(LabelsOf(list), c.labels);
      EXPECT_EQ(list->text(QAccessible::Value), c.value);
    }
    EXPECT_EQ(d.ComboBoxCOMPort->accessibleName(), "COM Port");  // where names are not texts
    return int(QDialog::Rejected);
  });
  f.form->Settings1->trigger();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace kvx
