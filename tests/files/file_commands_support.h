#pragma once
// What the tests of the File commands share: capture files composed byte by byte here (with a
// CRC of their own, so that the program's writer is not checked against itself), a folder of
// real files, and a snapshot of everything of the window that a refused Open must not change.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/form_fixture.h"
#include "support/hand_made_capture.h"

namespace kvx::testing {

inline Bytes ReadBytes(const QString& path) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const QString& path, const Bytes& bytes) {
  std::ofstream out(path.toStdString(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path.toStdString();
}

// Everything of the window that loading a capture replaces, pixels of the diagram included.
struct WindowState {
  QString Title;
  QString FileName;
  QString Summary;
  std::array<QString, 10> Panels;
  CaptureSettings Active;
  CaptureSettings Pending;
  std::array<std::int32_t, kChannelCount> Levels{};
  std::int32_t Edge = 0;
  std::array<ChannelButtonState, kChannelCount> Buttons{};
  SampleBuffer Samples;
  ChannelTraces Traces;
  int ProgressMaximum = 0;
  std::int32_t Zoom = 0;
  QImage Pixels;

  static WindowState Of(const TSDIAppForm& w) {
    WindowState s;
    s.Title = w.windowTitle();
    s.FileName = w.CurrentFileName;
    s.Summary = w.stSettings->text();
    for (int i = 0; i < 10; ++i) s.Panels[i] = w.StatusBar->PanelText(i);
    s.Active = w.ActiveSettings;
    s.Pending = w.PendingSettings;
    s.Levels = w.TriggerLevels;
    s.Edge = w.EdgeChannel;
    for (int k = 0; k < kChannelCount; ++k)
      s.Buttons[k] = {w.ChannelButtons[k]->Glyph(), w.ChannelButtons[k]->isEnabled()};
    s.Samples = w.SampleBuffer;
    s.Traces = w.ChannelTraces;
    s.ProgressMaximum = w.ProgressBar->maximum();
    s.Zoom = w.ZoomFactor;
    s.Pixels = w.PaintBox1->VisibleImage().copy();
    return s;
  }
};

inline void ExpectSameWindow(const WindowState& before, const WindowState& after,
                             const std::string& what) {
  EXPECT_EQ(after.Title, before.Title) << what;
  EXPECT_EQ(after.FileName, before.FileName) << what;
  EXPECT_EQ(after.Summary, before.Summary) << what;
  EXPECT_EQ(after.Panels, before.Panels) << what;
  EXPECT_EQ(after.Active, before.Active) << what;
  EXPECT_EQ(after.Pending, before.Pending) << what;
  EXPECT_EQ(after.Levels, before.Levels) << what;
  EXPECT_EQ(after.Edge, before.Edge) << what;
  EXPECT_TRUE(after.Buttons == before.Buttons) << what;
  EXPECT_TRUE(after.Samples == before.Samples) << what;
  EXPECT_TRUE(after.Traces == before.Traces) << what;
  EXPECT_EQ(after.ProgressMaximum, before.ProgressMaximum) << what;
  EXPECT_EQ(after.Zoom, before.Zoom) << what;
  EXPECT_TRUE(after.Pixels == before.Pixels) << what;
}

// A main window and a folder of real files.
class FileCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  QString Path(const QString& name) const { return dir.filePath(name); }
  QString Put(const QString& name, const Bytes& bytes) {
    const QString path = Path(name);
    WriteBytes(path, bytes);
    return path;
  }
  QStringList Names() const {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
  }

  // The commands as the user reaches them: through their actions, the dialog answered.
  void Open(const QString& path) {
    f.ui.FileAnswers.push_back(path);
    f.form->FileOpen1->trigger();
  }
  void Save(const QString& chosen) {
    f.ui.FileAnswers.push_back(chosen);
    f.form->FileSave1->trigger();
  }
  // The last message box, or a failure when none was shown.
  const MessageBoxRequest& LastMessage() const {
    static const MessageBoxRequest none{MessageKind::Plain, "(none)", "(none)", 0};
    return f.ui.Messages.empty() ? none : f.ui.Messages.back();
  }

  QTemporaryDir dir;
  FormFixture f;
};

}  // namespace kvx::testing
