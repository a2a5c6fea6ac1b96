// File > Open through the real file dialog: whatever name the user types comes back to the
// program, whose own boxes answer for it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "files/file_commands_support.h"
#include "platform/qt_ui_services.h"

namespace kvx::testing {
namespace {

// The real Open dialog; every other dialog and box scripted and recorded.
class RealOpenDialog : public ScriptedUiServices {
 public:
  std::optional<QString> OpenFileName(const FileDialogRequest& request) override {
    return real_.OpenFileName(request);
  }

 private:
  QtUiServices real_;
};

// Types a name into the next file dialog and presses its Open button, as a user does. Whatever
// is still open after that (the dialog itself, or a box of its own) is closed again, so that a
// dialog that refuses the name fails the test instead of waiting for ever.
// Types a name into the next file dialog and then presses its Open button, as a user does.
// Whatever is still open after that (the dialog itself, or a box of its own) is closed again, so
// that a dialog that refuses the name fails the test instead of waiting for ever.
class TypeIntoFileDialog : public QObject {
 public:
  explicit TypeIntoFileDialog(QString name) : name_(std::move(name)) {
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    poll_.start(50);
  }
  bool Typed() const { return step_ > kType; }
  bool Refused() const { return refused_; }

 private:
  enum Step { kType, kPressOpen, kDone };

  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (step_ == kDone) {
      refused_ = true;
      modal->close();
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
    if (edit == nullptr || buttons == nullptr) return;
    if (step_ == kType) {
      // The name field has the keyboard focus in the dialog the user sees; the dialog relies on
      // it to drop what it selected for a partial name typed on the way.
      QApplication::setActiveWindow(dialog);
      edit->setFocus(Qt::OtherFocusReason);
      edit->clear();
      QTest::keyClicks(edit, name_);
      step_ = kPressOpen;
      return;
    }
    QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
    step_ = kDone;
  }

  QString name_;
  QTimer poll_;
  Step step_ = kType;
  bool refused_ = false;
};

class OpenDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    form = std::make_unique<TSDIAppForm>(ui);
    form->show();
    (void)QTest::qWaitForWindowExposed(form.get());
  }

  // Open, with `typed` typed into the dialog.
  void OpenTyping(const QString& typed) {
    const TypeIntoFileDialog user(typed);
    form->FileOpen1->trigger();
    ASSERT_TRUE(user.Typed()) << "no file dialog appeared";
    EXPECT_FALSE(user.Refused()) << "the dialog did not take " << typed.toStdString();
  }

  RealOpenDialog ui;
  QTemporaryDir dir;
  std::unique_ptr<TSDIAppForm> form;
};

TEST_F(OpenDialog, ANameThatDoesNotExistIsAnsweredByTheProgramsOwnBox) {
  const QString names[] = {dir.filePath(QStringLiteral("missing.kvx")),
                           dir.filePath(QStringLiteral("no-such-folder/run.kvx"))};
  for (const QString& name : names) {
    ui.Messages.clear();
    const WindowState before = WindowState::Of(*form);
    OpenTyping(name);
    ASSERT_EQ(ui.Messages.size(), 1u) << name.toStdString();
    EXPECT_EQ(ui.Messages[0].Text, "File does not exist");
    EXPECT_EQ(ui.Messages[0].Caption, "File Read Error");
    EXPECT_EQ(ui.Messages[0].Buttons, mbOK);
    ExpectSameWindow(before, WindowState::Of(*form), name.toStdString());
  }
}

TEST_F(OpenDialog, ATypedNameOfAFileOpensItOrGetsTheProgramsVerdict) {
  HandMadeCapture capture;
  capture.Samples = Bytes(16, 0x80);
  Bytes broken = capture.File();
  broken[5] ^= 0x01;
  const QString sound = dir.filePath(QStringLiteral("sound.kvx"));
  const QString unsound = dir.filePath(QStringLiteral("broken.kvx"));
  WriteBytes(sound, capture.File());
  WriteBytes(unsound, broken);

  OpenTyping(unsound);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].Text, "This is not proper *.kvx file format.");

  OpenTyping(sound);
  EXPECT_EQ(ui.Messages.size(), 1u);  // no further box
  EXPECT_EQ(form->CurrentFileName, sound);
  EXPECT_EQ(form->SampleBuffer, SampleBuffer(16, 0x80));
}

}  // namespace
}  // namespace kvx::testing
