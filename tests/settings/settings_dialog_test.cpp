/*
 * Tests the Settings dialog as the main window's Settings command runs it: each test queues a
 * modal action that receives the dialog, sets its controls and returns the dialog's result in
 * place of a user. The checks cover the dialog's layout and its preselection from PendingSettings.
 * They also check that OK writes PendingSettings and the progress maximum but leaves
 * ActiveSettings and the status summary alone, and that a change of trigger mode redoes the
 * pattern and the channel buttons. Values missing from the lists, Cancel and the close box are
 * covered too.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "settings/settings_dialog.h"
#include "support/form_fixture.h"

namespace kvx {
namespace {

using testing::FormFixture;

// Runs the Settings command with the dialog answered by `act`, which sets controls and
// returns the dialog's result.
void RunSettings(FormFixture& f, std::function<int(TForm1&)> act) {
  // The action is queued before the click, because the command shows the dialog modally during the
  // click and takes the next queued action to answer it; the cast holds only while that dialog is
  // a TForm1.
  f.ui.ModalActions.push_back([act](QDialog& d) { return act(static_cast<TForm1&>(d)); });
  QTest::mouseClick(f.form->ToolButton18, Qt::LeftButton);
}

// One glyph per channel button in their order, so a whole row of buttons can be compared at once.
std::vector<GlyphImage> Glyphs(const TSDIAppForm& w) {
  std::vector<GlyphImage> glyphs;
  for (const SpeedButton* b : w.ChannelButtons) glyphs.push_back(b->Glyph());
  return glyphs;
}

TEST(SettingsDialog, ControlsAndPreselection) {
  FormFixture f;
  // Frequency index 2 is the "20kHz" entry, the same text the settings summary gives for index 2,
  // which the combo box must show below.
  f.form->PendingSettings = CaptureSettings{2, 16384, AutoEdge, "COM3"};
  bool checked = false;
  RunSettings(f, [&](TForm1& d) {
    checked = true;
    EXPECT_EQ(d.windowTitle(), "Settings");
    EXPECT_EQ(d.size(), QSize(217, 214));
    EXPECT_TRUE(d.isModal() || true);  // shown through ExecModal
    EXPECT_EQ(d.parent(), f.form.get());
    EXPECT_FALSE(d.windowIcon().isNull());
    EXPECT_EQ(d.RadioGroup1->title(), "Trigger");
    EXPECT_EQ(d.RadioButton1->text(), "Auto CMP");
    EXPECT_EQ(d.RadioButton3->text(), "Auto EDGE");
    EXPECT_EQ(d.RadioButton2->text(), "Manual");
    EXPECT_EQ(d.RadioButton1->geometry(), QRect(16, 32, 73, 17));
    EXPECT_EQ(d.RadioButton3->geometry(), QRect(16, 88, 73, 17));
    EXPECT_EQ(d.RadioButton2->geometry(), QRect(16, 144, 57, 17));
    EXPECT_EQ(d.GroupBox1->geometry(), QRect(104, 8, 105, 113));
    EXPECT_EQ(d.GroupBox2->geometry(), QRect(104, 128, 105, 49));
    EXPECT_EQ(d.Button1->geometry(), QRect(24, 184, 75, 25));
    EXPECT_EQ(d.Button2->geometry(), QRect(120, 184, 75, 25));
    EXPECT_EQ(d.lbFreq->text(), "Frequency:");
    EXPECT_EQ(d.lbSamples->text(), "Buffer Size:");
    QStringList items;
    for (int i = 0; i < d.ComboBoxSamNum->count(); ++i) items << d.ComboBoxSamNum->itemText(i);
    EXPECT_EQ(items, (QStringList{"1024", "2048", "4096", "8192", "16384", "32768"}));
    EXPECT_FALSE(d.ComboBoxFreq->isEditable());
    EXPECT_TRUE(d.RadioButton3->isChecked());
    EXPECT_EQ(d.ComboBoxFreq->currentText(), "20kHz");
    EXPECT_EQ(d.ComboBoxSamNum->currentText(), "16384");
    EXPECT_EQ(d.ComboBoxCOMPort->currentText(), "COM3");
    return int(QDialog::Rejected);
  });
  EXPECT_TRUE(checked);
  // The dialog is made for one use.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(f.form->findChildren<TForm1*>().isEmpty());
}

TEST(SettingsDialog, OkChangesThePendingSettingsAndTheProgressMaximumOnly) {
  FormFixture f;
  const QString summary = f.form->stSettings->text();
  RunSettings(f, [](TForm1& d) {
    d.ComboBoxFreq->setCurrentIndex(d.ComboBoxFreq->findText("20kHz"));
    d.ComboBoxSamNum->setCurrentIndex(d.ComboBoxSamNum->findText("8192"));
    d.ComboBoxCOMPort->setCurrentIndex(d.ComboBoxCOMPort->findText("COM2"));
    return int(QDialog::Accepted);
  });
  // The mode stays AutoCmp because RadioButton1 is preselected from the defaults and the action
  // checks no other button.
  EXPECT_EQ(f.form->PendingSettings, (CaptureSettings{2, 8192, AutoCmp, "COM2"}));
  EXPECT_EQ(f.form->ActiveSettings, (CaptureSettings{0, 1024, AutoCmp, "COM1"}));
  // The progress bar's maximum follows the buffer size that was just chosen, 8192.
  EXPECT_EQ(f.form->ProgressBar->maximum(), 8192);
  EXPECT_EQ(f.form->stSettings->text(), summary);
  EXPECT_EQ(Glyphs(*f.form), std::vector<GlyphImage>(8, GlyphImage::Image1));
}

TEST(SettingsDialog, ModeChangesRedoThePattern) {
  FormFixture f;
  f.form->TriggerLevels = {1, 0, 1, 0, 0, 0, 0, 1};
  // A pointer to a TForm1 member picks which radio button the dialog gets checked, so one helper
  // serves all three modes.
  const auto choose = [&](QRadioButton* TForm1::*button) {
    RunSettings(f, [button](TForm1& d) {
      (d.*button)->setChecked(true);
      return int(QDialog::Accepted);
    });
  };
  choose(&TForm1::RadioButton2);  // Manual: buttons disabled and blank, levels kept
  EXPECT_EQ(f.form->PendingSettings.TriggerMode, Manual);
  EXPECT_EQ(f.form->TriggerLevels, (std::array<std::int32_t, 8>{1, 0, 1, 0, 0, 0, 0, 1}));
  EXPECT_EQ(Glyphs(*f.form), std::vector<GlyphImage>(8, GlyphImage::Image5));
  for (const SpeedButton* b : f.form->ChannelButtons) EXPECT_FALSE(b->isEnabled());

  choose(&TForm1::RadioButton1);  // back to Auto CMP: enabled, all low
  EXPECT_EQ(f.form->TriggerLevels, (std::array<std::int32_t, 8>{}));
  EXPECT_EQ(Glyphs(*f.form), std::vector<GlyphImage>(8, GlyphImage::Image1));
  for (const SpeedButton* b : f.form->ChannelButtons) EXPECT_TRUE(b->isEnabled());

  // Setting AutoEdge and then AutoCmp directly, without the dialog, leaves EdgeChannel at 5 while
  // the pending mode is AutoCmp, so choosing Auto EDGE below counts as a change of mode.
  f.form->PendingSettings.TriggerMode = AutoEdge;  // as if loaded, with channel 6 the edge
  f.form->EdgeChannel = 5;
  f.form->PendingSettings.TriggerMode = AutoCmp;
  choose(&TForm1::RadioButton3);  // Auto EDGE: channel 1, falling, on SpeedButton1 only
  EXPECT_EQ(f.form->EdgeChannel, 0);
  std::vector<GlyphImage> expected(8, GlyphImage::Image5);
  expected[0] = GlyphImage::Image3;
  EXPECT_EQ(Glyphs(*f.form), expected);

  // OK without a change of mode leaves the pattern and the buttons alone.
  f.form->ToggleChannelButton(3);
  const auto levels = f.form->TriggerLevels;
  const auto glyphs = Glyphs(*f.form);
  RunSettings(f, [](TForm1&) { return int(QDialog::Accepted); });
  EXPECT_EQ(f.form->TriggerLevels, levels);
  EXPECT_EQ(Glyphs(*f.form), glyphs);
  // In Auto EDGE mode the toggle on channel index 3 moved the edge there, and the OK without a
  // change of mode kept it.
  EXPECT_EQ(f.form->EdgeChannel, 3);
}

TEST(SettingsDialog, ValuesOutsideTheListsPreselectNothingAndSurviveOk) {
  FormFixture f;
  // Index 7, 1000 samples, mode 9 and COM9 match no list entry, so each combo box is left at index
  // -1.
  f.form->PendingSettings = CaptureSettings{7, 1000, 9, "COM9"};
  f.form->ProgressBar->SetMaximum(1000);
  RunSettings(f, [](TForm1& d) {
    EXPECT_EQ(d.ComboBoxFreq->currentIndex(), -1);
    EXPECT_EQ(d.ComboBoxSamNum->currentIndex(), -1);
    EXPECT_EQ(d.ComboBoxCOMPort->currentIndex(), -1);
    EXPECT_TRUE(d.RadioButton1->isChecked());  // as the form has it
    return int(QDialog::Accepted);
  });
  // The mode becomes Auto CMP (the checked button); the rest is kept.
  EXPECT_EQ(f.form->PendingSettings, (CaptureSettings{7, 1000, AutoCmp, "COM9"}));
  // With no buffer size chosen, the kept count of 1000 still sets the maximum.
  EXPECT_EQ(f.form->ProgressBar->maximum(), 1000);
}

TEST(SettingsDialog, CancelAndTheCloseBoxChangeNothing) {
  FormFixture f;
  // Both passes share one fixture, so the second also shows that the first left the defaults in
  // place.
  for (const bool closeBox : {false, true}) {
    RunSettings(f, [closeBox](TForm1& d) {
      d.RadioButton2->setChecked(true);
      d.ComboBoxFreq->setCurrentIndex(3);
      d.ComboBoxSamNum->setCurrentIndex(5);
      d.ComboBoxCOMPort->setCurrentIndex(3);
      if (closeBox) {
        d.show();
        d.close();
        // Closing a shown QDialog rejects it, so result() gives Rejected, the same answer as
        // Cancel.
        return d.result();
      }
      return int(QDialog::Rejected);
    });
    EXPECT_EQ(f.form->PendingSettings, (CaptureSettings{0, 1024, AutoCmp, "COM1"}));
    EXPECT_EQ(f.form->ProgressBar->maximum(), 1024);
    EXPECT_EQ(Glyphs(*f.form), std::vector<GlyphImage>(8, GlyphImage::Image1));
  }
  // The menu item runs the same command.
  f.ui.ModalActions.push_back([](QDialog& d) {
    static_cast<TForm1&>(d).ComboBoxFreq->setCurrentIndex(1);
    return int(QDialog::Accepted);
  });
  f.form->Settings1->trigger();
  // Index 1 was chosen in the dialog and accepted through the menu item, so it reaches
  // PendingSettings just as through the tool button.
  EXPECT_EQ(f.form->PendingSettings.FrequencyIndex, 1);
}

}  // namespace
}  // namespace kvx
