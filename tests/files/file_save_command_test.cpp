// Save and Save As: the name rule, the file written, the question before replacing a file, and
// failures that leave an existing file exactly as it was.
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "cli/cli_process.h"
#include "files/file_commands_support.h"

namespace kvx {
namespace {

using testing::Bytes;
using testing::FileCommandsTest;
using testing::HandMadeCapture;
using testing::ReadBytes;

Bytes Ramp(std::size_t n) {
  Bytes samples(n);
  for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<std::uint8_t>(i * 13 + (i >> 8));
  return samples;
}

TEST_F(FileCommandsTest, AllZeroCaptureAtTheDefaults) {
  f.ShowCapture(SampleBuffer(1024, 0x00));
  Save(Path("zero.kvx"));
  EXPECT_TRUE(f.ui.Messages.empty());
  ASSERT_EQ(f.ui.FileDialogs.size(), 1u);
  EXPECT_TRUE(f.ui.FileDialogs[0].Save);
  EXPECT_EQ(f.ui.FileDialogs[0].Request.Filter, "KVX files (*.kvx)|*.kvx");
  EXPECT_EQ(f.ui.FileDialogs[0].Request.FilterIndex, 1);

  Bytes expected = {0x04, 0x00};
  expected.resize(2 + 11 + 1024, 0x00);
  expected.push_back(0x83);
  EXPECT_EQ(ReadBytes(Path("zero.kvx")), expected);
  EXPECT_EQ(f.form->CurrentFileName, Path("zero.kvx"));
  EXPECT_EQ(f.form->windowTitle(), Path("zero.kvx") + " - Korvex v1.0.21");
}

// Files composed here, not by our writer: whatever Open accepts, Save writes back unchanged.
TEST_F(FileCommandsTest, SavingALoadedFileWritesTheSameBytes) {
  struct Case { const char* name; HandMadeCapture file; };
  const Case cases[] = {
      {"auto cmp", {1024, 0, AutoCmp, {0, 1, 0, 1, 1, 0, 0, 1}, 0, Ramp(1024)}},
      {"auto edge", {8192, 1, AutoEdge, {0, 0, 0, 0, 0, 1, 0, 0}, 5, Ramp(300)}},
      {"manual", {32768, 3, Manual, {1, 1, 1, 1, 0, 0, 0, 0}, 7, Ramp(32768)}},
      {"count above the samples", {1024, 2, AutoCmp, {}, 0, Ramp(2048)}},
      {"one sample", {0, 0, AutoCmp, {}, 0, {0x80}}},
      {"values no dialog makes", {0xBEEF, 7, 9, {2, 255, 1, 0, 128, 3, 1, 0}, 200, Ramp(77)}},
      {"edge channel out of range", {2048, 0, AutoEdge, {0, 0, 0, 0, 0, 0, 0, 5}, 8, Ramp(5)}},
  };
  for (const Case& c : cases) {
    const Bytes original = c.file.File();
    const QString loaded = Put("loaded.kvx", original);
    Open(loaded);
    ASSERT_TRUE(f.ui.Messages.empty()) << c.name;
    Save(Path("again.kvx"));
    EXPECT_EQ(ReadBytes(Path("again.kvx")), original) << c.name;
    // Over the very file it came from, after the question.
    f.ui.MessageAnswers.push_back(mbOK);
    Save(loaded);
    EXPECT_EQ(ReadBytes(loaded), original) << c.name;
    ASSERT_EQ(f.ui.Messages.size(), 1u) << c.name;
    f.ui.Messages.clear();
    QFile::remove(Path("again.kvx"));
    EXPECT_EQ(Names(), QStringList{"loaded.kvx"}) << c.name;
  }
}

TEST_F(FileCommandsTest, NameRuleThroughTheCommand) {
  f.ShowCapture(Ramp(50));
  struct Case { const char* chosen; const char* written; } cases[] = {
      {"run1", "run1.kvx"},
      {"run1.kvx", "run1.kvx"},
      {"run1.KVX", "run1.KVX.kvx"},
      {"a.kvx.kvx", "a.kvx.kvx.kvx"},
      {"a.kvx.txt", "a.kvx.txt.kvx"},
  };
  for (const Case& c : cases) {
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    Save(Path(c.chosen));
    EXPECT_TRUE(f.ui.Messages.empty()) << c.chosen;
    EXPECT_EQ(Names(), QStringList{c.written}) << c.chosen;
    EXPECT_EQ(ReadBytes(Path(c.written)).size(), 64u) << c.chosen;
    EXPECT_EQ(f.form->CurrentFileName, Path(c.written)) << c.chosen;
    EXPECT_EQ(f.form->windowTitle(), Path(c.written) + " - Korvex v1.0.21") << c.chosen;
  }
}

TEST_F(FileCommandsTest, ReplacingAFileIsAskedFirst) {
  f.ShowCapture(Ramp(100));
  const Bytes old = {1, 2, 3, 4, 5};
  const QString path = Put("run.kvx", old);
  const QString title = f.form->windowTitle();

  for (const MessageButton refusal : {mbCancel, mbNo}) {
    f.ui.MessageAnswers.push_back(refusal);
    Save(Path("run"));
    ASSERT_EQ(f.ui.Messages.size(), 1u);
    const MessageBoxRequest& question = f.ui.Messages[0];
    EXPECT_EQ(question.Kind, MessageKind::Confirmation);
    EXPECT_EQ(question.Caption, "Confirm");
    EXPECT_EQ(question.Text, "File already exists. Override?");
    EXPECT_EQ(question.Buttons, mbOK | mbCancel);
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(f.form->windowTitle(), title);
    EXPECT_EQ(Names(), QStringList{"run.kvx"});
    f.ui.Messages.clear();
  }

  f.ui.MessageAnswers.push_back(mbOK);
  Save(Path("run"));
  EXPECT_EQ(f.ui.Messages.size(), 1u);
  const Bytes written = ReadBytes(path);
  EXPECT_EQ(written.size(), 114u);
  EXPECT_TRUE(std::equal(written.begin() + 13, written.end() - 1, f.form->SampleBuffer.begin()));
  EXPECT_EQ(f.form->windowTitle(), path + " - Korvex v1.0.21");
  EXPECT_EQ(Names(), QStringList{"run.kvx"});
}

TEST_F(FileCommandsTest, NothingToSaveShowsNoDialog) {
  f.form->FileSave1->trigger();
  f.form->FileSaveAs1->trigger();
  EXPECT_TRUE(f.ui.FileDialogs.empty());
  EXPECT_TRUE(f.ui.Messages.empty());
  EXPECT_TRUE(Names().isEmpty());
}

TEST_F(FileCommandsTest, SaveAsIsTheSameCommand) {
  f.ShowCapture(Ramp(10));
  f.ui.FileAnswers.push_back(Path("as"));
  f.form->FileSaveAs1->trigger();
  EXPECT_EQ(ReadBytes(Path("as.kvx")).size(), 24u);
  f.ui.FileAnswers.push_back(std::nullopt);  // cancelled: nothing written, nothing asked
  f.form->FileSaveAs1->trigger();
  EXPECT_EQ(Names(), QStringList{"as.kvx"});
  EXPECT_EQ(f.form->CurrentFileName, Path("as.kvx"));
}

TEST_F(FileCommandsTest, WritesTheSettingsOfTheCaptureOnScreen) {
  f.ShowCapture(Ramp(20));
  f.form->TriggerLevels = {1, 1, 0, 0, 0, 0, 0, 0};
  f.form->EdgeChannel = 4;
  // Changed in the Settings dialog, not yet committed by GO.
  f.form->PendingSettings = CaptureSettings{3, 32768, Manual, "COM4"};
  Save(Path("shown"));
  const Bytes written = ReadBytes(Path("shown.kvx"));
  ASSERT_EQ(written.size(), 34u);
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 13),
            (Bytes{0x04, 0x00, 0, AutoCmp, 1, 1, 0, 0, 0, 0, 0, 0, 4}));
}

TEST_F(FileCommandsTest, WritesTheSamplesThereWereWhenTheCommandStarted) {
  f.ShowCapture(Ramp(40));
  // Samples arriving while the dialog is open are not written.
  f.ui.DuringFileDialog = [this] { f.form->SampleBuffer.resize(60, 0xEE); };
  Save(Path("growing"));
  EXPECT_EQ(ReadBytes(Path("growing.kvx")).size(), 54u);

  // A buffer emptied meanwhile cannot give them: the save fails and changes nothing.
  const QString title = f.form->windowTitle();
  f.ui.DuringFileDialog = [this] { f.form->SampleBuffer.clear(); };
  Save(Path("emptied"));
  ASSERT_EQ(f.ui.Messages.size(), 1u);
  EXPECT_EQ(f.ui.Messages[0].Text, "IO error.");
  EXPECT_EQ(f.ui.Messages[0].Caption, "File Error");
  EXPECT_EQ(f.ui.Messages[0].Kind, MessageKind::Plain);
  EXPECT_EQ(f.ui.Messages[0].Buttons, mbOK | mbCancel);
  EXPECT_EQ(Names(), QStringList{"growing.kvx"});
  EXPECT_EQ(f.form->windowTitle(), title);
}

// The disk fills up part way through the write: the old file survives byte for byte.
TEST_F(FileCommandsTest, FailedWriteLeavesTheOldFile) {
  f.ShowCapture(Ramp(5000));
  HandMadeCapture previous;
  previous.Samples = Ramp(300);
  const QString path = Put("kept.kvx", previous.File());
  const QString title = f.form->windowTitle();
  const QString fileName = f.form->CurrentFileName;

  for (const std::size_t budget : {std::size_t{0}, std::size_t{1}, std::size_t{4096}}) {
    std::size_t left = budget;
    std::size_t written = 0;
    f.form->CaptureFileWrite = [&](int fd, const void* data, std::size_t size) -> ssize_t {
      if (left == 0) {
        errno = ENOSPC;
        return -1;
      }
      const ssize_t n = ::write(fd, data, std::min(size, left));
      if (n > 0) {
        left -= static_cast<std::size_t>(n);
        written += static_cast<std::size_t>(n);
      }
      return n;
    };
    f.ui.Messages.clear();
    f.ui.MessageAnswers.push_back(mbOK);  // replace it
    Save(path);
    EXPECT_EQ(written, budget);  // those bytes really reached a file
    ASSERT_EQ(f.ui.Messages.size(), 2u) << budget;
    EXPECT_EQ(f.ui.Messages[1].Text, "IO error.") << budget;
    EXPECT_EQ(f.ui.Messages[1].Caption, "File Error") << budget;
    EXPECT_EQ(ReadBytes(path), previous.File()) << budget;
    EXPECT_EQ(Names(), QStringList{"kept.kvx"}) << budget;  // no temporary left
    EXPECT_EQ(f.form->windowTitle(), title) << budget;
    EXPECT_EQ(f.form->CurrentFileName, fileName) << budget;
  }

  // With the write working again the same save goes through.
  f.form->CaptureFileWrite = SystemWrite;
  f.ui.MessageAnswers.push_back(mbOK);
  Save(path);
  EXPECT_EQ(ReadBytes(path).size(), 5014u);
}

// Two writers of a file rewritten in place (it has two names) take turns, so that it ends as one
// writer's whole output: the window's Save, slowed half way through its write, holds the file
// until it is whole, while korvex-cli, started then to write the other name, waits for it and
// then writes all of its own. Without turns the file would end as korvex-cli's bytes followed by
// the tail of the window's, or the other way round.
TEST_F(FileCommandsTest, ASaveInPlaceAndKorvexCliTakeTurns) {
  f.ShowCapture(Ramp(30000));
  const QString path = Put("run.kvx", Bytes(100, 'o'));
  const QString other = Path("other.kvx");
  ASSERT_EQ(::link(path.toStdString().c_str(), other.toStdString().c_str()), 0);
  const QString input = Put("input.kvx", HandMadeCapture{1024, 0, 0, {}, 0, Ramp(1024)}.File());
  const testing::Outcome reference =
      testing::RunProgram({"export", input.toStdString(), "-f", "csv", "-o", "-"});
  ASSERT_EQ(reference.exitCode, 0) << reference.err;

  testing::Process second;
  bool waited = false;
  f.form->CaptureFileWrite = [&](int fd, const void* data, std::size_t size) -> ssize_t {
    if (second.pid > 0) return ::write(fd, data, size);
    const ssize_t half = ::write(fd, data, size / 2);
    second = testing::Spawn({"export", input.toStdString(), "-f", "csv", "-o",
                             other.toStdString(), "--force"});
    // korvex-cli has the file open where it rewrites it: it is at its turn.
    const bool reached = testing::WaitForOpenFile(
        second.pid, [&](const std::string& file) { return file == other.toStdString(); },
        std::chrono::seconds(30));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time to write, unless it waits
    waited = reached && ::waitpid(second.pid, nullptr, WNOHANG) == 0;
    return half;
  };
  f.ui.MessageAnswers.push_back(mbOK);  // replace it
  Save(path);
  ASSERT_GT(second.pid, 0);
  EXPECT_TRUE(waited) << "korvex-cli did not wait for the window's save";
  EXPECT_EQ(testing::Wait(second.pid), 0);
  EXPECT_EQ(f.ui.Messages.size(), 1u);  // the question only: saved
  EXPECT_EQ(f.form->CurrentFileName, path);
  const Bytes written = ReadBytes(path);
  EXPECT_EQ(std::string(written.begin(), written.end()), reference.out);
  EXPECT_EQ(ReadBytes(other), written);
}

TEST_F(FileCommandsTest, SaveIntoAMissingFolderOrOverAFolderFails) {
  f.ShowCapture(Ramp(30));
  const QString title = f.form->windowTitle();
  Save(Path("no-such-folder/run"));
  ASSERT_EQ(f.ui.Messages.size(), 1u);
  EXPECT_EQ(f.ui.Messages[0].Text, "IO error.");
  EXPECT_TRUE(Names().isEmpty());

  ASSERT_TRUE(QDir(dir.path()).mkdir("taken.kvx"));
  f.ui.MessageAnswers.push_back(mbOK);
  Save(Path("taken"));
  ASSERT_EQ(f.ui.Messages.size(), 3u);
  EXPECT_EQ(f.ui.Messages[1].Kind, MessageKind::Confirmation);
  EXPECT_EQ(f.ui.Messages[2].Text, "IO error.");
  EXPECT_TRUE(QFileInfo(Path("taken.kvx")).isDir());
  EXPECT_EQ(Names(), QStringList{"taken.kvx"});
  EXPECT_EQ(f.form->windowTitle(), title);
}

}  // namespace
}  // namespace kvx
