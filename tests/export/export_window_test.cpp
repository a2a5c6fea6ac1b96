// The Export window, opened as the user opens it, against korvex-cli export run as a process on
// the same capture file: the same bytes for every format and option the window offers, the
// same save rules, and every failure in a box with its reason.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "app/additions.h"
#include "cli/cli_process.h"
#include "export/export_job.h"
#include "export/export_window.h"
#include "support/form_fixture.h"
#include "support/hand_made_capture.h"
#include "support/unprivileged.h"

namespace kvx::testing {
namespace {

namespace fs = std::filesystem;

std::string Contents(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const QString& path, const Bytes& bytes) {
  std::ofstream(path.toStdString(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A sigrok session is a zip file, whose entries carry the time they were written: those aside,
// two sessions of the same capture are the same bytes.
std::string WithoutZipTimes(std::string zip) {
  for (std::size_t at = 0; (at = zip.find("PK", at)) != std::string::npos; at += 2) {
    if (zip.compare(at, 4, "PK\x03\x04") == 0 && at + 14 <= zip.size())
      zip.replace(at + 10, 4, 4, '\0');  // a local header's time and date
    else if (zip.compare(at, 4, "PK\x01\x02") == 0 && at + 16 <= zip.size())
      zip.replace(at + 12, 4, 4, '\0');  // a central directory entry's
  }
  return zip;
}

// 5000 samples at 200 kHz, busy on every channel, saved as run1.kvx.
Bytes BusyCapture() {
  HandMadeCapture capture;
  capture.Count = 8192;
  capture.Frequency = 1;
  std::mt19937 random(25);
  for (int i = 0; i < 5000; ++i) capture.Samples.push_back(static_cast<std::uint8_t>(random() & 0x93));
  return capture.File();
}

class ExportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { new WindowAdditions(*f.form); }

  QString Path(const QString& name) const { return dir.filePath(name); }
  QString Put(const QString& name, const Bytes& bytes) {
    Write(Path(name), bytes);
    return Path(name);
  }
  void Open(const QString& path) {
    f.ui.FileAnswers.push_back(path);
    f.form->FileOpen1->trigger();
    ASSERT_TRUE(f.ui.Messages.empty());
  }
  // Ctrl+Shift+E in the main window.
  ExportWindow* OpenExport() {
    f.form->activateWindow();
    QTest::keyClick(f.form->PaintBox1, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    auto* window = f.form->findChild<ExportWindow*>(QStringLiteral("ExportWindow"));
    return window != nullptr && window->isVisible() ? window : nullptr;
  }
  template <typename Widget>
  Widget* Child(ExportWindow* w, const char* name) {
    return w->findChild<Widget*>(QLatin1String(name));
  }
  void Choose(ExportWindow* w, ExportFormat format, const QString& name) {
    Child<QComboBox>(w, "ExportFormat")->setCurrentIndex(static_cast<int>(format));
    Child<QLineEdit>(w, "ExportFileName")->setText(name);
  }
  // Clicks Export and waits for it to end: whether it wrote.
  bool Export(ExportWindow* w) {
    QSignalSpy finished(w, &ExportWindow::Finished);
    QTest::mouseClick(Child<QPushButton>(w, "ExportButton"), Qt::LeftButton);
    if (finished.isEmpty() && !finished.wait(120000)) return false;
    return finished.first().first().toBool();
  }
  QString Status(ExportWindow* w) { return Child<QLabel>(w, "ExportStatus")->text(); }

  FormFixture f;
  QTemporaryDir dir;
};

TEST_F(ExportWindowTest, WritesWhatKorvexCliExportWritesForEveryFormat) {
  const QString capture = Put(QStringLiteral("run1.kvx"), BusyCapture());
  Open(capture);
  ExportWindow* w = OpenExport();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Export - run1.kvx"));
  // korvex-cli's defaults: a value change dump, named after the capture, beside it.
  EXPECT_EQ(Child<QComboBox>(w, "ExportFormat")->currentIndex(), 0);
  EXPECT_EQ(Child<QLineEdit>(w, "ExportFileName")->text(), Path(QStringLiteral("run1.vcd")));
  EXPECT_FALSE(Child<QCheckBox>(w, "ExportChangesOnly")->isChecked());
  EXPECT_TRUE(Child<QRadioButton>(w, "ExportAtZoom")->isChecked());
  EXPECT_EQ(Child<QComboBox>(w, "ExportZoom")->currentText(), QStringLiteral("100%"));

  struct Case {
    ExportFormat format;
    std::function<void(ExportWindow*)> set;  // the options, as the user sets them
    std::vector<std::string> options;        // korvex-cli's for the same
  };
  const auto none = [](ExportWindow*) {};
  const Case cases[] = {
      {ExportFormat::Vcd, none, {"-f", "vcd"}},
      {ExportFormat::Csv, none, {"-f", "csv"}},
      {ExportFormat::Csv,
       [&](ExportWindow* w) { Child<QCheckBox>(w, "ExportChangesOnly")->setChecked(true); },
       {"-f", "csv", "--changes-only"}},
      {ExportFormat::Png, none, {"-f", "png"}},
      {ExportFormat::Png,
       [&](ExportWindow* w) { Child<QComboBox>(w, "ExportZoom")->setCurrentIndex(2); },
       {"-f", "png", "--zoom", "4"}},
      {ExportFormat::Png,
       [&](ExportWindow* w) {
         Child<QRadioButton>(w, "ExportFitWidth")->setChecked(true);
         Child<QSpinBox>(w, "ExportWidth")->setValue(700);
       },
       {"-f", "png", "--width", "700"}},
      {ExportFormat::Sr, none, {"-f", "sr"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string extension(NameOf(c.format).Name);
    const QString ours = Path(QStringLiteral("window-%1.").arg(++n) + QString::fromStdString(extension));
    SCOPED_TRACE(ours.toStdString());
    Choose(w, c.format, ours);
    c.set(w);
    ASSERT_TRUE(Export(w)) << f.ui.Messages.back().Text.toStdString();
    EXPECT_EQ(Status(w), QStringLiteral("Saved %1.").arg(ours));

    const std::string theirs = Path(QStringLiteral("cli-%1.").arg(n)).toStdString() + extension;
    std::vector<std::string> arguments{"export", capture.toStdString(), "-o", theirs};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const Outcome cli = RunProgram(arguments);
    ASSERT_EQ(cli.exitCode, 0) << cli.err;
    const std::string written = Contents(ours);
    const std::string expected = Contents(QString::fromStdString(theirs));
    ASSERT_FALSE(written.empty());
    if (c.format == ExportFormat::Sr)
      EXPECT_EQ(WithoutZipTimes(written), WithoutZipTimes(expected));
    else
      EXPECT_TRUE(written == expected) << "not the bytes korvex-cli writes";
  }
  EXPECT_TRUE(f.ui.Messages.empty());
}

// The format is the one chosen, or the one the name's extension names, in any case; a name
// without one gets the chosen format's.
TEST_F(ExportWindowTest, TheFormatIsTheOneChosenOrTheOneTheNameNames) {
  Open(Put(QStringLiteral("run1.kvx"), BusyCapture()));
  ExportWindow* w = OpenExport();
  ASSERT_NE(w, nullptr);
  auto* format = Child<QComboBox>(w, "ExportFormat");
  auto* name = Child<QLineEdit>(w, "ExportFileName");
  // A label's key leads to its field: none shows its '&' as a character.
  for (const QLabel* label : w->findChildren<QLabel*>())
    if (label->text().contains(u'&'))
      EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
  format->setCurrentIndex(static_cast<int>(ExportFormat::Csv));
  EXPECT_EQ(name->text(), Path(QStringLiteral("run1.csv"))) << "the extension follows the type";
  QTest::keyClicks(name, QStringLiteral(".PNG"));
  EXPECT_EQ(format->currentIndex(), static_cast<int>(ExportFormat::Png));
  EXPECT_EQ(name->text(), Path(QStringLiteral("run1.csv.PNG"))) << "as typed";
  ASSERT_TRUE(Export(w));
  EXPECT_EQ(Contents(Path(QStringLiteral("run1.csv.PNG"))).substr(1, 3), "PNG");

  // Return in the name exports, as the Export button does.
  name->setText(Path(QStringLiteral("plain")));
  format->setCurrentIndex(static_cast<int>(ExportFormat::Vcd));
  QSignalSpy finished(w, &ExportWindow::Finished);
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_EQ(Contents(Path(QStringLiteral("plain.vcd"))).substr(0, 8), "$version");

  // Browse... offers the chosen type and takes a name's extension as well.
  f.ui.FileAnswers.push_back(Path(QStringLiteral("picked.sr")));
  QTest::mouseClick(Child<QPushButton>(w, "ExportBrowse"), Qt::LeftButton);
  ASSERT_FALSE(f.ui.FileDialogs.empty());
  EXPECT_EQ(f.ui.FileDialogs.back().Request.Filter,
            QStringLiteral("Value change dump (*.vcd)|*.vcd"));
  EXPECT_EQ(name->text(), Path(QStringLiteral("picked.sr")));
  EXPECT_EQ(format->currentIndex(), static_cast<int>(ExportFormat::Sr));
}

// As every save: a file there is replaced only when the user says so, and keeps its mode and
// its link.
TEST_F(ExportWindowTest, AFileIsReplacedOnlyWhenTheUserSaysSoAndKeepsWhatItIs) {
  Open(Put(QStringLiteral("run1.kvx"), BusyCapture()));
  ExportWindow* w = OpenExport();
  ASSERT_NE(w, nullptr);
  const QString target = Put(QStringLiteral("kept.vcd"), Bytes{'k', 'e', 'e', 'p'});
  ASSERT_EQ(::chmod(target.toLocal8Bit().constData(), 0640), 0);
  fs::create_symlink(target.toStdString(), Path(QStringLiteral("link.vcd")).toStdString());
  Choose(w, ExportFormat::Vcd, Path(QStringLiteral("link.vcd")));

  f.ui.MessageAnswers.push_back(mbCancel);
  EXPECT_FALSE(Export(w));
  ASSERT_EQ(f.ui.Messages.size(), 1u);
  EXPECT_EQ(f.ui.Messages[0].Text, Path(QStringLiteral("link.vcd")) + QStringLiteral(" exists. Replace it?"));
  EXPECT_EQ(Contents(target), "keep");

  f.ui.MessageAnswers.push_back(mbOK);
  EXPECT_TRUE(Export(w));
  EXPECT_EQ(Contents(target).substr(0, 8), "$version");
  EXPECT_TRUE(fs::is_symlink(Path(QStringLiteral("link.vcd")).toStdString()));
  struct stat info {};
  ASSERT_EQ(::stat(target.toLocal8Bit().constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// What cannot be written or made is refused in a box with the reason; nothing is written, and the
// capture on screen stays as it is.
TEST_F(ExportWindowTest, AFailureShowsItsReasonAndLeavesTheCaptureAlone) {
  HandMadeCapture unknown;
  unknown.Frequency = 9;
  unknown.Samples.assign(40000, 0x81);
  Open(Put(QStringLiteral("odd.kvx"), unknown.File()));
  const SampleBuffer shown = f.form->SampleBuffer;
  const QString title = f.form->windowTitle();
  ExportWindow* w = OpenExport();
  ASSERT_NE(w, nullptr);
  const struct {
    ExportFormat format;
    QString name;
    QString says;
  } cases[] = {
      {ExportFormat::Vcd, Path(QStringLiteral("absent/out.vcd")),
       QStringLiteral("Cannot write %1: No such file or directory.").arg(Path("absent/out.vcd"))},
      {ExportFormat::Csv, Path(QStringLiteral("odd.kvx/out.csv")),
       QStringLiteral("Cannot write %1: Not a directory.").arg(Path("odd.kvx/out.csv"))},
      {ExportFormat::Vcd, Path(QStringLiteral("out.vcd")),
       QStringLiteral("Cannot export to %1: the capture has the unknown frequency index 9, so its "
                      "samples have no time base; only a picture can show it.")
           .arg(Path("out.vcd"))},
      {ExportFormat::Png, Path(QStringLiteral("wide.png")),
       QStringLiteral("At 100% the picture would be 39999 pixels wide, more than 32767: choose a "
                      "smaller zoom, or fit it into a width.")},
  };
  for (const auto& c : cases) {
    f.ui.Messages.clear();
    Choose(w, c.format, c.name);
    EXPECT_FALSE(Export(w)) << c.name.toStdString();
    ASSERT_EQ(f.ui.Messages.size(), 1u) << c.name.toStdString();
    EXPECT_EQ(f.ui.Messages[0].Kind, MessageKind::Error);
    EXPECT_EQ(f.ui.Messages[0].Text, c.says);
    EXPECT_EQ(Status(w), QStringLiteral("Nothing was written."));
    EXPECT_FALSE(QFileInfo::exists(c.name)) << c.name.toStdString();
  }
  EXPECT_EQ(f.form->SampleBuffer, shown);
  EXPECT_EQ(f.form->windowTitle(), title);
  // The picture has no need of a time base, and fits where it is fitted into a width.
  f.ui.Messages.clear();
  Child<QRadioButton>(w, "ExportFitWidth")->setChecked(true);
  EXPECT_TRUE(Export(w));
  EXPECT_TRUE(f.ui.Messages.empty());
}

TEST_F(ExportWindowTest, WithoutACaptureThereIsNothingToExport) {
  ExportWindow* w = OpenExport();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(Child<QPushButton>(w, "ExportButton")->isEnabled());
  EXPECT_EQ(Status(w), QStringLiteral("There is no capture on screen to export."));
  f.ShowCapture(SampleBuffer(100, 0x0F));
  f.form->InstallCapture();
  EXPECT_TRUE(Child<QPushButton>(w, "ExportButton")->isEnabled());
  EXPECT_EQ(Status(w), QString());
}

// The writing runs beside the window: Export returns at once, and the result comes later. A
// window closed meanwhile leaves the export behind, without a word.
TEST_F(ExportWindowTest, WritesBesideTheWindowAndClosingLeavesItBehind) {
  HandMadeCapture large;
  large.Count = 32768;
  std::mt19937 random(7);
  for (int i = 0; i < 32768; ++i) large.Samples.push_back(static_cast<std::uint8_t>(random()));
  Open(Put(QStringLiteral("large.kvx"), large.File()));
  ExportWindow* w = OpenExport();
  ASSERT_NE(w, nullptr);
  Choose(w, ExportFormat::Png, Path(QStringLiteral("large.png")));
  Child<QRadioButton>(w, "ExportFitWidth")->setChecked(true);
  Child<QSpinBox>(w, "ExportWidth")->setValue(32767);
  QSignalSpy finished(w, &ExportWindow::Finished);
  QTest::mouseClick(Child<QPushButton>(w, "ExportButton"), Qt::LeftButton);
  EXPECT_TRUE(w->Writing());
  EXPECT_TRUE(finished.isEmpty());
  EXPECT_EQ(Child<QPushButton>(w, "ExportCloseButton")->text(), QStringLiteral("Cancel"));
  EXPECT_FALSE(Child<QPushButton>(w, "ExportButton")->isEnabled());
  w->close();
  EXPECT_FALSE(w->Writing());
  EXPECT_EQ(Status(w), QStringLiteral("Cancelled."));
  QTest::qWait(200);
  EXPECT_TRUE(finished.isEmpty());
  EXPECT_TRUE(f.ui.Messages.empty());
}

// An export left behind writes nothing once its bytes are made.
TEST(RunExport, AnAbandonedExportWritesNothing) {
  QTemporaryDir dir;
  const std::string path = dir.filePath(QStringLiteral("out.vcd")).toStdString();
  ExportTask task{std::make_shared<const SampleBuffer>(SampleBuffer(64, 0x55)), 0, {}, path, false};
  const std::atomic<bool> abandoned{true};
  EXPECT_EQ(RunExport(task, abandoned), QString());
  EXPECT_FALSE(fs::exists(path));
  const std::atomic<bool> wanted{false};
  EXPECT_EQ(RunExport(task, wanted), QString());
  EXPECT_TRUE(fs::exists(path));
}

// Cases run in another process: as a user without privileges (root ignores permissions), or
// from a copy of this program without the modules installed beside it. KORVEX_EXPORT_CASE says
// what to export and what the box must say: FORMAT|PATH|TEXT.
TEST(ExportWindowElsewhere, RefusesWithTheReason) {
  const char* given = std::getenv("KORVEX_EXPORT_CASE");
  if (given == nullptr) GTEST_SKIP() << "run by the tests below, in a process of its own";
  const QStringList parts = QString::fromLocal8Bit(given).split(QLatin1Char('|'));
  ASSERT_EQ(parts.size(), 3);
  FormFixture f;
  new WindowAdditions(*f.form);
  f.ShowCapture(SampleBuffer(300, 0x3C));
  f.form->InstallCapture();
  f.form->activateWindow();
  QTest::keyClick(f.form->PaintBox1, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  auto* w = f.form->findChild<ExportWindow*>(QStringLiteral("ExportWindow"));
  ASSERT_NE(w, nullptr);
  w->findChild<QComboBox*>(QStringLiteral("ExportFormat"))->setCurrentIndex(parts[0].toInt());
  w->findChild<QLineEdit*>(QStringLiteral("ExportFileName"))->setText(parts[1]);
  QSignalSpy finished(w, &ExportWindow::Finished);
  w->Export();
  ASSERT_TRUE(!finished.isEmpty() || finished.wait(60000));
  EXPECT_FALSE(finished.first().first().toBool());
  ASSERT_EQ(f.ui.Messages.size(), 1u);
  EXPECT_TRUE(f.ui.Messages[0].Text.contains(parts[2])) << f.ui.Messages[0].Text.toStdString();
  EXPECT_FALSE(QFileInfo::exists(parts[1]));
}

// Runs the case above by `command` (this program, or what runs it).
Outcome RunElsewhere(std::vector<std::string> command, ExportFormat format, const std::string& path,
                     const std::string& says) {
  command.push_back("--gtest_filter=ExportWindowElsewhere.RefusesWithTheReason");
  const std::string program = command.front();
  command.erase(command.begin());
  return RunProgram(command,
                    {{"KORVEX_EXPORT_CASE=" + std::to_string(static_cast<int>(format)) + "|" +
                          path + "|" + says,
                      "QT_QPA_PLATFORM=offscreen"},
                     program});
}

bool RanAndPassed(const Outcome& run) {
  return run.exitCode == 0 && run.out.find("[  PASSED  ] 1 test") != std::string::npos &&
         run.out.find("SKIPPED") == std::string::npos;
}

TEST(ExportWindowElsewhere, AFolderTheUserMayNotWriteToIsRefusedWithTheSystemsReason) {
  if (const std::optional<std::string> why = CannotGiveFilesAway()) GTEST_SKIP() << *why;
  if (!OnPath("setpriv")) GTEST_SKIP() << "setpriv is not installed, and root would ignore the permissions";
  QTemporaryDir dir;
  fs::permissions(dir.path().toStdString(), fs::perms(0755));
  const std::string locked = dir.filePath(QStringLiteral("locked")).toStdString();
  fs::create_directory(locked);
  const Outcome run =
      RunElsewhere(AsUnprivileged(fs::read_symlink("/proc/self/exe").string(), {}),
                   ExportFormat::Vcd, locked + "/out.vcd",
                   "Cannot write " + locked + "/out.vcd: Permission denied.");
  if (run.err.find("setpriv") != std::string::npos) GTEST_SKIP() << CannotDropPrivilegesText();
  EXPECT_TRUE(RanAndPassed(run)) << run.out << run.err;
}

TEST(ExportWindowElsewhere, AMissingModuleIsNamedInTheBox) {
  QTemporaryDir dir;
  const fs::path bin = fs::path(dir.path().toStdString()) / "bin";
  fs::create_directories(bin);
  const fs::path copy = bin / "test_export_window";
  fs::copy_file(fs::read_symlink("/proc/self/exe"), copy);
  const struct {
    ExportFormat format;
    const char* module;
  } cases[] = {{ExportFormat::Png, "korvex-png.so"}, {ExportFormat::Sr, "korvex-sr.so"}};
  for (const auto& c : cases) {
    const std::string out = dir.filePath(QStringLiteral("out.")).toStdString() +
                            std::string(NameOf(c.format).Name);
    const Outcome run = RunElsewhere({copy.string()}, c.format, out, c.module);
    EXPECT_TRUE(RanAndPassed(run)) << c.module << run.out << run.err;
  }
}

}  // namespace
}  // namespace kvx::testing
