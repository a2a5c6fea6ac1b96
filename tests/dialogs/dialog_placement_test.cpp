// The About box, the Settings dialog and Preferences open centred on the screen, by their outer
// frame, every time, wherever the user left them before. The offscreen platform frames its
// windows, so the frame counts here as under a window manager.
#include <gtest/gtest.h>

#include <QScreen>

#include "dialogs/about.h"
#include "support/form_fixture.h"

namespace kvx {
namespace {

using testing::FormFixture;

// Where a dialog's frame should be: in the middle of its screen.
QPoint CentredFrameAt(const QDialog& dialog) {
  const QRect screen = dialog.screen()->geometry();
  const QSize frame = dialog.frameGeometry().size();
  return screen.topLeft() +
         QPoint((screen.width() - frame.width()) / 2, (screen.height() - frame.height()) / 2);
}

TEST(DialogPlacement, EveryOpeningIsCentredOnTheScreen) {
  FormFixture f;
  TAboutBox about;
  f.form->SetAboutBox(&about);
  struct Command { const char* name; QAction* action; } commands[] = {
      {"About", f.form->HelpAbout1},
      {"Settings", f.form->Settings1},
      {"Preferences", f.form->Preferences1},
  };
  for (const Command& command : commands) {
    for (int opening = 1; opening <= 2; ++opening) {
      f.ui.ModalActions.push_back([&](QDialog& dialog) {
        dialog.show();
        (void)QTest::qWaitForWindowExposed(&dialog);
        EXPECT_GT(dialog.frameGeometry().width(), dialog.width()) << "a frame to count";
        EXPECT_EQ(dialog.frameGeometry().topLeft(), CentredFrameAt(dialog))
            << command.name << ", opening " << opening;
        dialog.move(3, 5);  // the user drags it aside before closing it
        dialog.hide();
        return int(QDialog::Rejected);
      });
      command.action->trigger();
      EXPECT_TRUE(f.ui.ModalActions.empty()) << command.name << " did not open";
    }
  }
}

}  // namespace
}  // namespace kvx
