/*
 * Checks the main window as the test fixture builds it: starting values, layout at two screen
 * heights, the screen-size check, tool bar and menu contents, status bar panels, accessible names,
 * the About box and the settings summary. Each test builds its own FormFixture, whose ui member
 * records messages, dialogs, modal runs and terminate requests instead of showing them, so the
 * assertions read those records next to the form's own fields. FormFixture takes an optional
 * screen size, which the layout and screen-check tests vary.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

#include "dialogs/about.h"
#include "platform/scroll_box.h"
#include "support/form_fixture.h"

namespace kvx {
namespace {

using testing::FormFixture;

// A fresh form is named after Untitled.kvx, has the 100% zoom item checked, no cursor placed (-1
// everywhere) and a stopped timer.
TEST(MainWindow, StartsWithItsDefaults) {
  FormFixture f;
  TSDIAppForm& w = *f.form;
  EXPECT_EQ(w.windowTitle(), "Untitled.kvx - Korvex v1.0.21");
  EXPECT_EQ(w.CurrentFileName, "Untitled.kvx");
  EXPECT_EQ(w.stSettings->text(), " Settings: 2MHz, 1024 samples, Auto CMP, COM1 ");
  // Only panels 2 to 4 carry text at start, one for each cursor.
  const char* panels[10] = {"", "", "X:none", "Y:none", "Z:none", "", "", "", "", ""};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f.Panel(i), panels[i]) << "panel " << i;
  EXPECT_TRUE(w.N1001->isChecked());
  EXPECT_FALSE(w.N2001->isChecked() || w.N4001->isChecked() || w.N8001->isChecked());
  // Speed index 0 is what the summary shows as 2MHz; pending and active settings start equal, so
  // nothing is waiting to be committed.
  EXPECT_EQ(w.ActiveSettings, (CaptureSettings{0, 1024, AutoCmp, "COM1"}));
  EXPECT_EQ(w.PendingSettings, w.ActiveSettings);
  EXPECT_EQ(w.ZoomFactor, 1);
  EXPECT_EQ(w.AppliedZoom, 1);
  EXPECT_EQ(w.XCursorPos, -1);
  EXPECT_EQ(w.XCursorLine, (TraceSegment{-1, -1, -1, -1}));
  EXPECT_EQ(w.XCursorColor, clRed);
  EXPECT_EQ(w.YCursorColor, clGreen);
  EXPECT_EQ(w.ZCursorColor, clBlue);
  EXPECT_TRUE(w.XYShowsTime && w.XZShowsTime && w.YZShowsTime);
  EXPECT_TRUE(w.isMaximized());
  EXPECT_EQ(w.ScrollBox1->Color(), clCream);
  EXPECT_EQ(w.PaintBox1->width(), 2);
  // The height is the 768-pixel fixture screen less 105; the width of 2 is what the box has before
  // any samples are shown.
  EXPECT_EQ(w.PaintBox1->height(), 768 - 105);
  EXPECT_FALSE(w.Timer1->isActive());
  // The resting pen is black in not-xor mode, so drawing the same line twice restores what was
  // under it.
  const CanvasPen pen = w.PaintBox1->canvas().Pen;
  EXPECT_EQ(pen.Mode, PenMode::pmNotXor);
  EXPECT_EQ(pen.Color, clBlack);
}

// Rows repeat every 72 pixels on a 768-high screen and every 57 on a 600-high one; each channel's
// label and button share the row's top, and the nine separators bound the eight rows, from one
// above the first row to one below the last.
TEST(MainWindow, LayoutFollowsTheScreenHeight) {
  struct Case { int height; std::vector<int> tops; std::vector<int> separators; } cases[] = {
      {768, {53, 125, 197, 269, 341, 413, 485, 557}, {24, 96, 168, 240, 312, 384, 456, 528, 600}},
      {600, {39, 96, 153, 210, 267, 324, 381, 438}, {19, 76, 133, 190, 247, 304, 361, 418, 475}},
  };
  for (const auto& c : cases) {
    FormFixture f(QSize(1024, c.height));
    TSDIAppForm& w = *f.form;
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(w.ChannelLabels[k]->text(), QStringLiteral("Ch. %1").arg(k + 1));
      // Labels keep x = 5 and buttons keep x = 50 and a 22 x 22 size at either height; only the
      // tops move.
      EXPECT_EQ(w.ChannelLabels[k]->pos(), QPoint(5, c.tops[k]));
      EXPECT_EQ(w.ChannelButtons[k]->geometry(), QRect(50, c.tops[k], 22, 22));
      EXPECT_EQ(w.ChannelButtons[k]->objectName(), QStringLiteral("SpeedButton%1").arg(k + 1));
      EXPECT_EQ(w.ChannelButtons[k]->Glyph(), GlyphImage::Image1);
      EXPECT_TRUE(w.ChannelButtons[k]->isEnabled());
      EXPECT_EQ(w.TriggerLevels[k], 0);
    }
    // At start the separators have zero length (X1 = X2 = 0); only their y follows the screen
    // height.
    for (int i = 0; i < 9; ++i)
      EXPECT_EQ(w.RowSeparators[i], (TraceSegment{0, c.separators[i], 0, c.separators[i]}));
    const QFont font = w.ChannelLabels[0]->font();
    EXPECT_EQ(font.family(), "Times New Roman");
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_EQ(w.ChannelLabels[0]->palette().color(QPalette::WindowText), QColor(0x800080));
  }
}

// 800 x 600 is accepted, and a short width or a short height is refused on its own, as 1024 x 576
// and 799 x 1024 show.
TEST(MainWindow, ScreenCheck) {
  struct Case { QSize screen; bool refused; } cases[] = {
      {{800, 600}, false}, {{640, 480}, true}, {{1024, 576}, true}, {{799, 1024}, true}};
  for (const auto& c : cases) {
    FormFixture f(c.screen);
    // A refusal asks once for termination and shows one information box with only an OK button.
    EXPECT_EQ(f.ui.TerminateRequests, c.refused ? 1 : 0) << c.screen.width();
    if (!c.refused) {
      EXPECT_TRUE(f.ui.Messages.empty());
      continue;
    }
    ASSERT_EQ(f.ui.Messages.size(), 1u);
    EXPECT_EQ(f.ui.Messages[0].Kind, MessageKind::Information);
    EXPECT_EQ(f.ui.Messages[0].Text,
              "Required screen resolution is minimum 800*600\nChange resolution and run Korvex "
              "again.");
    EXPECT_EQ(f.ui.Messages[0].Buttons, mbOK);
    // The rest of the start-up still ran.
    EXPECT_EQ(f.form->windowTitle(), "Untitled.kvx - Korvex v1.0.21");
  }
}

// The tool bar's actions are compared one by one with this list in order, so inserting or moving a
// button shifts every later index.
TEST(MainWindow, ToolBarItemsInOrder) {
  FormFixture f;
  struct Item { const char* name; const char* hint; int image; bool check; bool enabled; };
  const Item items[] = {
      {"ToolButton1", "Open", 7, false, true},
      {"ToolButton2", "Save", 8, false, true},
      {"ToolButton3", nullptr, 0, false, true},
      {"ToolButton4", "Zoom In", 16, false, true},
      {"ToolButton6", "Zoom Out", 15, false, true},
      {"ToolButton7", nullptr, 0, false, true},
      {"ToolButton8", "X cursor ON/OFF", 17, true, true},
      {"ToolButton9", "Y cursor ON/OFF", 18, true, true},
      {"ToolButton10", "Z cursor ON/OFF", 19, true, true},
      {"ToolButton12", nullptr, 0, false, true},
      {"ToolButton11", "Set Active Cursor", -1, false, false},
      {"ToolButton16", nullptr, 0, false, true},
      {"ToolButton13", "Goto X", 23, false, false},
      {"ToolButton14", "Goto Y", 24, false, false},
      {"ToolButton15", "Goto Z", 25, false, false},
      {"ToolButton17", nullptr, 0, false, true},
      {"ToolButton18", "Settings", 20, false, true},
      {"ToolButton19", "GO", 21, false, true},
      {"ToolButton20", "STOP", 22, false, false},
      {"ToolButton21", nullptr, 0, false, true},
      {"stSettings", nullptr, 0, false, true},
  };
  const QList<QAction*> actions = f.form->ToolBar1->actions();
  ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(items)));
  for (qsizetype i = 0; i < actions.size(); ++i) {
    const Item& item = items[i];
    QWidget* widget = f.form->ToolBar1->widgetForAction(actions[i]);
    // Entries without a hint are either separators, matched by the action's object name, or plain
    // widgets such as the settings label, matched by the widget's name.
    if (item.hint == nullptr) {
      if (actions[i]->isSeparator()) {
        EXPECT_EQ(actions[i]->objectName(), item.name);
      } else {
        ASSERT_NE(widget, nullptr) << item.name;
        EXPECT_EQ(widget->objectName(), item.name);
      }
      continue;
    }
    // Hinted entries must be ToolButton widgets whose tool tip doubles as their accessible name.
    auto* button = qobject_cast<ToolButton*>(widget);
    ASSERT_NE(button, nullptr) << item.name;
    EXPECT_EQ(button->objectName(), item.name);
    EXPECT_EQ(button->toolTip(), item.hint);
    EXPECT_EQ(button->accessibleName(), item.hint);
    EXPECT_EQ(button->ImageIndex(), item.image) << item.name;
    EXPECT_EQ(button->isCheckable(), item.check) << item.name;
    EXPECT_EQ(button->isEnabled(), item.enabled) << item.name;
    // An image index of -1 marks a button with no icon, so only non-negative indexes require one.
    if (item.image >= 0) {
      EXPECT_FALSE(button->icon().isNull()) << item.name;
    }
  }
}

// Captions keep their ampersand accelerators, and separators are written as "-" so that their
// positions are checked too.
TEST(MainWindow, MenusAndTheirItems) {
  FormFixture f;
  const auto captions = [](QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
    return texts;
  };
  QStringList top;
  for (QAction* a : f.form->MainMenu1->actions()) top << a->text();
  EXPECT_EQ(top, (QStringList{"&File", "&Options", "&Help"}));
  EXPECT_EQ(captions(f.form->File1), (QStringList{"&Open", "&Save", "Save &As...", "-", "E&xit"}));
  EXPECT_EQ(captions(f.form->Options1),
            (QStringList{"&Zoom", "&X-cursor", "&Y-cursor", "&Z-cursor", "-", "&Settings", "&GO",
                         "&STOP", "-", "&Preferences"}));
  EXPECT_EQ(captions(f.form->Zoom1), (QStringList{"100%", "200%", "400%", "800%"}));
  EXPECT_EQ(captions(f.form->Help1), (QStringList{"&About..."}));
  // STOP starts disabled while GO and Settings are enabled, as the tool bar's STOP and GO buttons
  // do.
  EXPECT_FALSE(f.form->STOP1->isEnabled());
  EXPECT_TRUE(f.form->GO1->isEnabled() && f.form->Settings1->isEnabled());
  EXPECT_TRUE(f.form->Xcursor1->isCheckable() && !f.form->Xcursor1->isChecked());
}

// Ctrl+N is not bound: pressing it changes nothing and opens no message, file dialog or modal
// dialog, while File > Exit hides the window.
TEST(MainWindow, CtrlNDoesNothingAndExitCloses) {
  FormFixture f;
  const QString title = f.form->windowTitle();
  QTest::keyClick(f.form.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(f.form->windowTitle(), title);
  EXPECT_TRUE(f.ui.Messages.empty() && f.ui.FileDialogs.empty() && f.ui.ModalDialogs.empty());
  EXPECT_TRUE(f.form->isVisible());
  f.form->FileExit1->trigger();
  EXPECT_FALSE(f.form->isVisible());
}

// Each panel's left edge is the sum of the widths before it; panels 0 to 8 have fixed widths that
// add up to 700.
TEST(MainWindow, StatusBarPanelsAndProgressBar) {
  FormFixture f;
  const int widths[10] = {60, 60, 70, 70, 70, 90, 90, 90, 100, 70};
  int left = 0;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(f.form->StatusBar->PanelLeft(i), left);
    if (i < 9) {
      EXPECT_EQ(f.form->StatusBar->Panel(i)->width(), widths[i]);
    }
    left += widths[i];
  }
  // The last panel takes the rest of the bar, never less than its own width.
  EXPECT_EQ(f.form->StatusBar->Panel(9)->geometry().right() + 1, f.form->StatusBar->width());
  // At 500 pixels the bar is narrower than those 700, so panel 9 keeps its own 70 instead of
  // shrinking.
  f.form->StatusBar->resize(500, f.form->StatusBar->height());
  EXPECT_EQ(f.form->StatusBar->Panel(9)->width(), 70);
  f.form->StatusBar->SetPanelText(9, "Stopped");
  EXPECT_EQ(f.Panel(9), "Stopped");
  // The progress bar sits inside panel 8, which starts at 600 and is 100 wide: 602 + 98 ends at
  // 700. Its maximum of 1024 equals the default sample count.
  EXPECT_EQ(f.form->ProgressBar->geometry(), QRect(602, 2, 98, 16));
  EXPECT_EQ(f.form->ProgressBar->maximum(), 1024);
  EXPECT_EQ(f.form->ProgressBar->Position(), 0);
  f.form->ProgressBar->SetPosition(5000);  // never shows more than its maximum
  EXPECT_EQ(f.form->ProgressBar->Position(), 1024);
}

// Names are read through QAccessible, so they must follow texts set later, as panel 9's does after
// SetPanelText; channel buttons carry a name of their own rather than a label text.
TEST(MainWindow, ScreenReadersSeeTheTexts) {
  FormFixture f;
  const auto name = [](QObject* object) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(object);
    return a ? a->text(QAccessible::Name) : QString();
  };
  EXPECT_EQ(name(f.form->StatusBar->Panel(2)), "X:none");
  f.form->StatusBar->SetPanelText(9, "1024 Bytes read");
  EXPECT_EQ(name(f.form->StatusBar->Panel(9)), "1024 Bytes read");
  EXPECT_EQ(name(f.form->stSettings), " Settings: 2MHz, 1024 samples, Auto CMP, COM1 ");
  EXPECT_EQ(name(f.form->ToolButton19), "GO");
  EXPECT_EQ(name(f.form->ChannelLabels[2]), "Ch. 3");
  EXPECT_EQ(name(f.form->ChannelButtons[0]), "Channel 1 trigger");
}

// Each trigger of Help > About consumes one queued modal action, which shows the box, records its
// focus widget and accepts it.
TEST(MainWindow, AboutBoxIsTheSameEachTime) {
  FormFixture f;
  TAboutBox about;
  f.form->SetAboutBox(&about);
  std::vector<QWidget*> focused;
  for (int i = 0; i < 2; ++i) {
    f.ui.ModalActions.push_back([&](QDialog& dialog) {
      dialog.show();
      (void)QTest::qWaitForWindowExposed(&dialog);
      dialog.activateWindow();
      focused.push_back(dialog.focusWidget());
      dialog.accept();
      return int(QDialog::Accepted);
    });
    f.form->HelpAbout1->trigger();
  }
  // Both runs get the same TAboutBox set through SetAboutBox, and focus lands on OK each time, so
  // a second opening starts as the first did.
  ASSERT_EQ(f.ui.ModalDialogs.size(), 2u);
  EXPECT_EQ(f.ui.ModalDialogs[0], &about);
  EXPECT_EQ(f.ui.ModalDialogs[1], &about);
  EXPECT_EQ(focused, (std::vector<QWidget*>{about.OKButton, about.OKButton}));
  EXPECT_FALSE(about.isVisible());
  EXPECT_EQ(about.windowTitle(), "About Korvex");
  EXPECT_EQ(about.ProductName->text(), "Product Name: Korvex");
  EXPECT_EQ(about.Version->text(), "Version: 1.0.21");
  EXPECT_TRUE(about.OKButton->isDefault());
  EXPECT_EQ(about.size(), QSize(257, 177));
}

// Setting PendingSettings alone leaves the summary unchanged; only CommitSettings copies it to
// ActiveSettings and rewrites the label, here speed index 2 shown as 20kHz with 8192 samples.
TEST(MainWindow, SettingsSummaryFollowsTheCommit) {
  FormFixture f;
  f.form->PendingSettings = CaptureSettings{2, 8192, AutoCmp, "COM1"};
  EXPECT_EQ(f.form->stSettings->text(), " Settings: 2MHz, 1024 samples, Auto CMP, COM1 ");
  f.form->CommitSettings();
  EXPECT_EQ(f.form->ActiveSettings, f.form->PendingSettings);
  EXPECT_EQ(f.form->stSettings->text(), " Settings: 20kHz, 8192 samples, Auto CMP, COM1 ");
}

}  // namespace
}  // namespace kvx
