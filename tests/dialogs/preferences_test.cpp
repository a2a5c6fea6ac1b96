/*
 * Drives the Preferences dialog through the main form's Preferences1 action and checks which
 * colours reach the form. Each test queues a callback in the fixture's ModalActions before
 * triggering the action. The callback receives the opened dialog, works it and returns the dialog
 * result. Colour choices come from ColorAnswers in order, with std::nullopt standing for a
 * cancelled colour dialog, and ColorDialogs records the colour each colour dialog opened with.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "dialogs/preferences.h"
#include "platform/scroll_box.h"
#include "support/form_fixture.h"

namespace kvx {
namespace {

using testing::FormFixture;

void RunPreferences(FormFixture& f, std::function<int(TfrmPreferences&)> act) {
  // The callback is queued before trigger() because the action opens the dialog at once and uses
  // the next queued callback; the cast relies on Preferences1 opening a TfrmPreferences.
  f.ui.ModalActions.push_back([act](QDialog& d) { return act(static_cast<TfrmPreferences&>(d)); });
  f.form->Preferences1->trigger();
}

TEST(Preferences, OkWithoutChangesDerivesTheCursorPens) {
  FormFixture f;
  RunPreferences(f, [&](TfrmPreferences& d) {
    d.show();  // shows the swatches
    EXPECT_EQ(d.windowTitle(), "Preferences");
    EXPECT_EQ(d.size(), QSize(193, 145));
    EXPECT_FALSE(d.windowIcon().isNull());
    EXPECT_EQ(d.pnlBackgroundColor->Color(), clCream);
    EXPECT_EQ(d.pnlLinesColor->Color(), clBlack);
    EXPECT_EQ(d.Label1->text(), "Background Color");
    EXPECT_EQ(d.Label2->text(), "Lines Color");
    d.hide();
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(f.form->ScrollBox1->Color(), clCream);
  EXPECT_EQ(f.form->LinesColor, clBlack);
  // Pressing OK without any change still sets the three cursor colours to these values.
  EXPECT_EQ(f.form->XCursorColor, 0x0F04FFu);
  EXPECT_EQ(f.form->YCursorColor, 0x0F8400u);
  EXPECT_EQ(f.form->ZCursorColor, 0xF00400u);
}

TEST(Preferences, ChosenColoursApplyOnOk) {
  FormFixture f;
  f.ShowCapture({0x00, 0xFF, 0x00, 0xFF});
  f.ui.ColorAnswers = {clWhite, 0x00AA00};
  RunPreferences(f, [&](TfrmPreferences& d) {
    d.show();
    QTest::mouseClick(d.pnlBackgroundColor, Qt::RightButton);  // any button opens the dialog
    EXPECT_EQ(d.pnlBackgroundColor->Color(), clWhite);
    EXPECT_EQ(d.pnlLinesColor->Color(), clBlack);  // only the clicked swatch changes
    QTest::mouseClick(d.pnlLinesColor, Qt::LeftButton);
    EXPECT_EQ(d.pnlLinesColor->Color(), 0x00AA00u);
    EXPECT_EQ(d.pnlBackgroundColor->Color(), clWhite);
    d.hide();
    return int(QDialog::Accepted);
  });
  // The colour dialog opened with black first, then with what it returned last.
  EXPECT_EQ(f.ui.ColorDialogs, (std::vector<TColor>{clBlack, clWhite}));
  // After a background and a lines colour have been chosen, the cursor colours differ from the
  // values set in the unchanged case.
  EXPECT_EQ(f.form->XCursorColor, 0x0000FFu);
  EXPECT_EQ(f.form->YCursorColor, 0x008000u);
  EXPECT_EQ(f.form->ZCursorColor, 0xFF0000u);
  EXPECT_EQ(f.form->LinesColor, 0x00AA00u);
  // Repainted in the new colours: background, traces, separators.
  EXPECT_EQ(f.Pixel(1, 100), clWhite);  // between the rows of channels 1 and 2
  // Together with the background pixel, a trace pixel and a separator pixel show that the repaint
  // used the new settings.
  EXPECT_EQ(f.Pixel(1, 36), 0x00AA00u);
  EXPECT_EQ(f.Pixel(0, 24), 0xE66665u);
}

TEST(Preferences, CancelAfterChoosingChangesNothing) {
  FormFixture f;
  f.ShowCapture({0x00, 0xFF, 0x00, 0xFF});
  const QImage before = f.form->PaintBox1->VisibleImage();
  f.ui.ColorAnswers = {clWhite, std::nullopt};
  RunPreferences(f, [&](TfrmPreferences& d) {
    // The handler is called directly, and its sender argument decides which swatch it serves. The
    // second call targets the lines swatch, and its cancelled colour dialog leaves LinesColor
    // black.
    d.pnlBackgroundColorMouseDown(d.pnlBackgroundColor);
    d.pnlBackgroundColorMouseDown(d.pnlLinesColor);  // cancelled colour dialog
    EXPECT_EQ(d.BackgroundColor, clWhite);
    EXPECT_EQ(d.LinesColor, clBlack);
    return int(QDialog::Rejected);
  });
  // Rejecting keeps the form's background, its cursor colours and the drawn image, even though the
  // dialog held a new background colour.
  EXPECT_EQ(f.form->ScrollBox1->Color(), clCream);
  EXPECT_EQ(f.form->XCursorColor, clRed);
  EXPECT_EQ(f.form->PaintBox1->VisibleImage(), before);
}

}  // namespace
}  // namespace kvx
