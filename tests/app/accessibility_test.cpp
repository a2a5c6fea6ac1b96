// The main window through its accessibility interface, as a screen reader or any other
// assistive client sees and works it: every action has the effect a click has, and every
// control says what it is and what it shows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <array>
#include <string>

#include "files/file_commands_support.h"
#include "platform/scroll_box.h"

namespace kvx::testing {
namespace {

// On a missing interface the expectation records the failure, but the null pointer is still
// returned to the caller.
QAccessibleInterface* Accessible(QObject* object) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
  EXPECT_NE(a, nullptr);
  return a;
}

// The accessible item of a menu that stands for `action`.
QAccessibleInterface* MenuItem(QMenu* menu, QAction* action) {
  // Searches the menu's accessible children for the one whose object is `action`. It records a
  // failure and returns null when none matches.
  QAccessibleInterface* accessibleMenu = Accessible(menu);
  for (int i = 0; i < accessibleMenu->childCount(); ++i) {
    QAccessibleInterface* item = accessibleMenu->child(i);
    if (item != nullptr && item->object() == action) return item;
  }
  ADD_FAILURE() << "no accessible item for " << action->objectName().toStdString();
  return nullptr;
}

QString Description(QObject* object) { return Accessible(object)->text(QAccessible::Description); }

// Pointers to members let one table drive the same checks for all three cursors against each
// fixture's own form. `image` is the image index ToolButton11 shows while this cursor is the
// active one.
struct CursorControls {
  const char* name;
  ToolButton* TSDIAppForm::*button;
  QAction* TSDIAppForm::*item;
  ToolButton* TSDIAppForm::*gotoButton;
  int image;
};
// The table runs in X, Y, Z order, the same order in which the active-cursor button cycles in the
// test below.
constexpr std::array<CursorControls, 3> kCursors{{
    {"X", &TSDIAppForm::ToolButton8, &TSDIAppForm::Xcursor1, &TSDIAppForm::ToolButton13, 17},
    {"Y", &TSDIAppForm::ToolButton9, &TSDIAppForm::Ycursor1, &TSDIAppForm::ToolButton14, 18},
    {"Z", &TSDIAppForm::ToolButton10, &TSDIAppForm::Zcursor1, &TSDIAppForm::ToolButton15, 19},
}};

// A cursor switched on by its handler: the button down, its menu item checked, its Goto button
// enabled and the active role its own.
void ExpectSwitchedOn(const TSDIAppForm& w, const CursorControls& c, bool on, const std::string& how) {
  EXPECT_EQ((w.*c.button)->isChecked(), on) << how;
  EXPECT_EQ((w.*c.item)->isChecked(), on) << how;
  EXPECT_EQ((w.*c.gotoButton)->isEnabled(), on) << how;
  // The image is only compared when the cursor is on, because no image is asserted for the off
  // state.
  if (on) {
    EXPECT_EQ(w.ToolButton11->ImageIndex(), c.image) << how;
  }
  // ToolButton11 is enabled exactly when this cursor is on, which holds only because each case
  // switches on no other cursor.
  EXPECT_EQ(w.ToolButton11->isEnabled(), on) << how;
}

TEST(Accessibility, EveryActionOfACursorButtonRunsItsClick) {
  for (const CursorControls& c : kCursors) {
    for (const QString& action : {QAccessibleActionInterface::toggleAction(),
                                  QAccessibleActionInterface::pressAction()}) {
      const std::string how = std::string(c.name) + " by " + action.toStdString();
      // Each cursor and action pair gets a fresh fixture, so no cursor state carries over from the
      // case before.
      FormFixture f;
      TSDIAppForm& w = *f.form;
      QAccessibleInterface* button = Accessible(w.*c.button);
      EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("%1 cursor ON/OFF").arg(c.name));
      EXPECT_TRUE(button->state().checkable);
      // This is an ASSERT so doAction is never sent an action the button does not offer.
      ASSERT_TRUE(button->actionInterface()->actionNames().contains(action)) << how;

      button->actionInterface()->doAction(action);
      ExpectSwitchedOn(w, c, true, how);
      EXPECT_TRUE(button->state().checked);
      // The next mouse click turns it off again, through the same handler.
      QTest::mouseClick(w.*c.button, Qt::LeftButton);
      ExpectSwitchedOn(w, c, false, how + ", then the mouse");
      // Two actions in a row turn the cursor on and then off again. The cursor ends off, showing
      // that each action runs the handler exactly once.
      button->actionInterface()->doAction(action);
      button->actionInterface()->doAction(action);
      ExpectSwitchedOn(w, c, false, how + ", twice");
    }
  }
}

TEST(Accessibility, SetActiveCursorMovesOnOnceAndSaysWhichIsActive) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  EXPECT_EQ(Description(w.ToolButton11), "Active cursor: none");
  // Clicking X, Y and Z in turn leaves Z active, the last one switched on.
  for (const CursorControls& c : kCursors) QTest::mouseClick(w.*c.button, Qt::LeftButton);
  EXPECT_EQ(Description(w.ToolButton11), "Active cursor: Z");
  QAccessibleActionInterface* next = Accessible(w.ToolButton11)->actionInterface();
  // Starting from Z, each press moves on by exactly one cursor and wraps around: X, Y, then Z
  // again.
  for (const char* expected : {"Active cursor: X", "Active cursor: Y", "Active cursor: Z"}) {
    next->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Description(w.ToolButton11), expected);
  }
  // Switching off Y, which is not the active cursor, leaves Z active.
  Accessible(w.ToolButton9)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_EQ(Description(w.ToolButton11), "Active cursor: Z");
  f.ShowCapture({0x80, 0x00});
  // Installing a capture clears the cursors, so the description falls back to none.
  w.InstallCapture();
  EXPECT_EQ(Description(w.ToolButton11), "Active cursor: none");
}

TEST(Accessibility, MenuItemsRunTheirHandlerOnceByTheirActionAndByTheKeyboard) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  MenuItem(w.Options1, w.Xcursor1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ExpectSwitchedOn(w, kCursors[0], true, "X-cursor item");

  // Waiting for the popup to be exposed lets the key reach the menu; whether the wait succeeded is
  // not checked.
  w.Options1->popup(QPoint(0, 0));
  (void)QTest::qWaitForWindowExposed(w.Options1);
  QTest::keyClick(w.Options1, Qt::Key_Y);  // its mnemonic
  // Choosing an item by its mnemonic closes the menu, and it switches on the Y cursor as a click
  // would.
  EXPECT_FALSE(w.Options1->isVisible());
  EXPECT_TRUE(w.ToolButton9->isChecked() && w.Ycursor1->isChecked() && w.ToolButton14->isEnabled());
  EXPECT_EQ(w.ToolButton11->ImageIndex(), 18);

  MenuItem(w.Zoom1, w.N4001)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(w.ZoomFactor, 4);
  EXPECT_TRUE(w.N4001->isChecked());
  // The zoom items are mutually exclusive, so choosing 400% unchecks 100%, 200% and 800%.
  EXPECT_FALSE(w.N1001->isChecked() || w.N2001->isChecked() || w.N8001->isChecked());
  EXPECT_EQ(f.Panel(0), "   400%");
}

TEST(Accessibility, DownSetFromCodeRunsNothing) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  // setChecked emits no clicked signal, and the checks show that the handler did not run: the menu
  // item, the Goto button and the active cursor stay unchanged.
  w.ToolButton8->setChecked(true);
  EXPECT_FALSE(w.Xcursor1->isChecked());
  EXPECT_FALSE(w.ToolButton13->isEnabled());
  EXPECT_FALSE(w.ToolButton11->isEnabled());
  EXPECT_EQ(Description(w.ToolButton11), "Active cursor: none");
}

TEST(Accessibility, TheStatusBarIsOneAndItsPanelsSayTheirTexts) {
  FormFixture f;
  QAccessibleInterface* bar = Accessible(f.form->StatusBar);
  EXPECT_EQ(bar->role(), QAccessible::StatusBar);
  EXPECT_EQ(bar->text(QAccessible::Name), "Status bar");
  f.form->StatusBar->SetPanelText(9, "1024 Bytes read");
  QStringList names;
  for (int i = 0; i < bar->childCount(); ++i)
    if (bar->child(i)->role() == QAccessible::StaticText) names << bar->child(i)->text(QAccessible::Name);
  EXPECT_EQ(names, (QStringList{"", "", "X:none", "Y:none", "Z:none", "", "", "", "",
                                "1024 Bytes read"}));
}

TEST(Accessibility, TheSplitterHandleIsASeparatorThatMovesLikeADrag) {
  FormFixture f;
  // Handle 1 is the one between the label column and the diagram.
  QSplitterHandle* handle = f.form->Splitter1->handle(1);
  QAccessibleInterface* separator = Accessible(handle);
  EXPECT_EQ(separator->role(), QAccessible::Separator);
  EXPECT_EQ(separator->text(QAccessible::Name), "Width of the channel label column");
  QAccessibleValueInterface* value = separator->valueInterface();
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->currentValue().toInt(), f.form->ScrollBox2->width());
  EXPECT_EQ(value->minimumValue().toInt(), 1);
  value->setCurrentValue(150);
  EXPECT_EQ(f.form->ScrollBox2->width(), 150);
  EXPECT_EQ(value->currentValue().toInt(), 150);
  // A value below the minimum is clamped to 1 and not rejected.
  value->setCurrentValue(-20);
  EXPECT_EQ(f.form->ScrollBox2->width(), 1);
}

TEST(Accessibility, TheDiagramSaysWhatItShows) {
  FormFixture f;
  QAccessibleInterface* diagram = Accessible(f.form->PaintBox1);
  EXPECT_EQ(diagram->role(), QAccessible::Chart);
  EXPECT_EQ(diagram->text(QAccessible::Name), "Timing diagram");
  EXPECT_EQ(diagram->text(QAccessible::Description), "Timing diagram, 8 channels, no samples");

  QTemporaryDir dir;
  HandMadeCapture capture;
  capture.Count = 8192;
  capture.Frequency = 1;
  capture.Samples = Bytes(8192, 0x42);
  WriteBytes(dir.filePath("run.kvx"), capture.File());
  // The queued answer stands in for the user's choice in the open dialog that FileOpen1 shows.
  f.ui.FileAnswers.push_back(dir.filePath("run.kvx"));
  f.form->FileOpen1->trigger();
  EXPECT_EQ(diagram->text(QAccessible::Description),
            "Timing diagram, 8 channels, 8192 samples at 200kHz");

  // A file without samples leaves the traces before it on screen, and so their description.
  HandMadeCapture empty;
  empty.Count = 0;
  empty.Frequency = 3;
  WriteBytes(dir.filePath("empty.kvx"), empty.File());
  f.ui.FileAnswers.push_back(dir.filePath("empty.kvx"));
  f.form->FileOpen1->trigger();
  // This is an ASSERT so the description is compared only after the empty file has actually been
  // read.
  ASSERT_EQ(f.Panel(9), "0 Bytes read");
  EXPECT_EQ(diagram->text(QAccessible::Description),
            "Timing diagram, 8 channels, 8192 samples at 200kHz");
}

}  // namespace
}  // namespace kvx::testing
