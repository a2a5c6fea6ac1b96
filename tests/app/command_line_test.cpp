// korvex [FILE]: the file named at start is opened as File > Open opens it; help and version
// are answered by the real program, without a display.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "app/additions.h"
#include "app/command_line.h"
#include "files/file_commands_support.h"
#include "view/label_column_menu.h"

namespace kvx::testing {
namespace {

// A capture in Auto EDGE on channel 6, rising: the load touches settings, pattern and buttons.
Bytes EdgeCapture() {
  HandMadeCapture capture;
  capture.Count = 2048;
  capture.Frequency = 1;
  capture.Mode = 1;
  capture.Levels[5] = 1;
  capture.Edge = 5;
  for (int i = 0; i < 600; ++i) capture.Samples.push_back(static_cast<std::uint8_t>(i * 37));
  return capture.File();
}

// Runs the event loop long enough for what OpenAtStart put off to have run.
void LetTheLoopRun() { QTest::qWait(50); }

// Makes `folder` the current one for as long as it lives.
class CurrentFolder {
 public:
  explicit CurrentFolder(const QString& folder) : previous_(QDir::currentPath()) {
    QDir::setCurrent(folder);
  }
  ~CurrentFolder() { QDir::setCurrent(previous_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  QString previous_;
};

TEST(OpenAtStart, OpensTheFileAsFileOpenDoes) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("edge.kvx"));
  WriteBytes(path, EdgeCapture());

  FormFixture byOpen;
  byOpen.ui.FileAnswers.push_back(path);
  byOpen.form->FileOpen1->trigger();

  FormFixture atStart;
  {
    const CurrentFolder folder(dir.path());
    OpenAtStart(*atStart.form, QStringLiteral("edge.kvx"));
    LetTheLoopRun();
  }
  EXPECT_TRUE(atStart.ui.Messages.empty());
  EXPECT_EQ(atStart.form->CurrentFileName, path);
  EXPECT_EQ(atStart.form->windowTitle(), path + " - Korvex v1.0.21");
  ExpectSameWindow(WindowState::Of(*byOpen.form), WindowState::Of(*atStart.form), "at start");
}

TEST(OpenAtStart, AFileThatCannotBeShownGetsItsBoxAndTheEmptyWindowStays) {
  QTemporaryDir dir;
  Bytes broken = EdgeCapture();
  broken.back() ^= 0x40;
  WriteBytes(dir.filePath(QStringLiteral("broken.kvx")), broken);
  QDir(dir.path()).mkdir(QStringLiteral("folder.kvx"));

  struct Case { QString file; const char* caption; const char* text; } cases[] = {
      {dir.filePath("missing.kvx"), "File Read Error", "File does not exist"},
      {dir.filePath("broken.kvx"),  "File Read Error", "This is not proper *.kvx file format."},
      {dir.filePath("folder.kvx"),  "File Error",      "IO error."},
      {QString(),                   "File Read Error", "File does not exist"},
  };
  for (const Case& c : cases) {
    FormFixture fresh;
    FormFixture f;
    OpenAtStart(*f.form, c.file);
    LetTheLoopRun();
    ASSERT_EQ(f.ui.Messages.size(), 1u) << c.file.toStdString();
    EXPECT_EQ(f.ui.Messages[0].Caption, c.caption) << c.file.toStdString();
    EXPECT_EQ(f.ui.Messages[0].Text, c.text) << c.file.toStdString();
    EXPECT_TRUE(f.form->isVisible());
    ExpectSameWindow(WindowState::Of(*fresh.form), WindowState::Of(*f.form), c.file.toStdString());
  }
}

struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs the real korvex; `display` chooses between no display at all and the offscreen one.
Outcome RunKorvex(const QStringList& arguments, bool display) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(QString::fromLatin1(name));
  if (display) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess korvex;
  korvex.setProcessEnvironment(environment);
  korvex.start(QStringLiteral(KORVEX_PATH), arguments);
  Outcome run;
  if (!korvex.waitForFinished(20000)) {
    korvex.kill();
    korvex.waitForFinished();
    return run;
  }
  run.exitCode = korvex.exitStatus() == QProcess::NormalExit ? korvex.exitCode() : -1;
  run.out = QString::fromLocal8Bit(korvex.readAllStandardOutput());
  run.err = QString::fromLocal8Bit(korvex.readAllStandardError());
  return run;
}

TEST(KorvexCommandLine, HelpAndVersionNeedNoDisplay) {
  // Started by its full path, it names itself; the lines fit a terminal of 80 columns.
  for (const char* option : {"--help", "-h"}) {
    const Outcome run = RunKorvex({QString::fromLatin1(option)}, false);
    EXPECT_EQ(run.exitCode, 0) << option << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("Usage: korvex [options] [FILE]\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("-V, -v, --version")) << run.out.toStdString();
    for (const QString& line : run.out.split(QLatin1Char('\n')))
      EXPECT_LE(line.size(), 80) << line.toStdString();
  }
  EXPECT_EQ(RunKorvex({QStringLiteral("--help-all")}, false).out,
            RunKorvex({QStringLiteral("--help")}, false).out);
  for (const char* option : {"--version", "-v", "-V"}) {
    const Outcome run = RunKorvex({QString::fromLatin1(option)}, false);
    EXPECT_EQ(run.exitCode, 0) << option << run.err.toStdString();
    EXPECT_EQ(run.out, "korvex 1.0.21\n") << option;
  }
}

// What the window has beyond its menus, which nothing on the window lists: every item of the
// label column's menu with the key that opens it, and the wheel, the middle button and the keys
// of the diagram.
TEST(KorvexCommandLine, HelpNamesTheKeysAndWindowsBeyondTheMenus) {
  const Outcome run = RunKorvex({QStringLiteral("--help")}, false);
  ASSERT_EQ(run.exitCode, 0);
  const qsizetype keys = run.out.indexOf(QLatin1String("\nKeys and windows beyond the menus:\n"));
  ASSERT_GT(keys, run.out.indexOf(QLatin1String("\nOptions:\n"))) << run.out.toStdString();
  FormFixture f;
  auto* additions = new WindowAdditions(*f.form);
  const QList<QAction*> items = additions->Menu().Menu()->actions();
  ASSERT_FALSE(items.isEmpty());
  for (const QAction* item : items) {
    const QString entry = QStringLiteral("\n  %1 ").arg(item->shortcut().toString(QKeySequence::PortableText));
    const qsizetype at = run.out.indexOf(entry, keys);
    ASSERT_GE(at, 0) << entry.toStdString() << run.out.toStdString();
    EXPECT_EQ(run.out.mid(at, run.out.indexOf(QLatin1Char('\n'), at + 1) - at)
                  .simplified()
                  .section(QLatin1Char(' '), 1, 1),
              item->text() + u':')
        << run.out.toStdString();
  }
  for (const char* words : {"right click", "Ctrl+wheel", "middle button", "Page Up", "tool tip"})
    EXPECT_TRUE(run.out.contains(QLatin1String(words), Qt::CaseInsensitive)) << words;
}

TEST(KorvexCommandLine, WhatItCannotTakeEndsItWithStatus2AndAMessage) {
  // An unknown option is reported as typed, even where there is no display to start on; Qt's
  // own options are not unknown.
  struct Case { QStringList arguments; bool display; const char* message; } cases[] = {
      {{"--bogus"},                        true,  "korvex: unknown option '--bogus' (see korvex --help)\n"},
      {{"--bogus"},                        false, "korvex: unknown option '--bogus' (see korvex --help)\n"},
      {{"-x", "run.kvx"},                  false, "korvex: unknown option '-x' (see korvex --help)\n"},
      {{"--zoom=2"},                       false, "korvex: unknown option '--zoom' (see korvex --help)\n"},
      {{"-style", "fusion", "-q"},         false, "korvex: unknown option '-q' (see korvex --help)\n"},
      {{"-platform", "offscreen", "--no"}, false, "korvex: unknown option '--no' (see korvex --help)\n"},
      {{"one.kvx", "two.kvx"},             true,  "korvex: only one FILE can be opened (see korvex --help)\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunKorvex(c.arguments, c.display);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    // (Qt may warn about the session before, where there is a display.)
    EXPECT_TRUE(run.err.endsWith(QString::fromLatin1(c.message))) << run.err.toStdString();
    EXPECT_EQ(run.err.count(QLatin1String("korvex:")), 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
  }
  // A value of Qt's own option is no file and no option of ours: only the display is missing.
  const Outcome qtOption = RunKorvex({"-style", "fusion"}, false);
  EXPECT_EQ(qtOption.exitCode, 1);
  EXPECT_TRUE(qtOption.err.startsWith("korvex: no display")) << qtOption.err.toStdString();
}

}  // namespace
}  // namespace kvx::testing
