// Open: a sound file replaces the whole capture on screen; anything else is refused with the
// window left exactly as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "files/file_io.h"
#include "files/file_commands_support.h"

namespace kvx {
namespace {

using testing::Bytes;
using testing::FileCommandsTest;
using testing::HandMadeCapture;
using testing::WindowState;
using testing::WriteBytes;
using testing::ExpectSameWindow;
using G = GlyphImage;

// Channel 1 high for the first 100 samples, then low; channel 8 toggles every sample.
Bytes SomeSamples(std::size_t n) {
  Bytes samples(n);
  // Bit 7 is high only for the first 100 samples, and bit 0 alternates with every sample. Bits 4
  // and 5 of i/7 copy into the sample, so bit 4 flips every 112 samples and bit 5 every 224.
  for (std::size_t i = 0; i < n; ++i)
    samples[i] = static_cast<std::uint8_t>((i < 100 ? 0x80 : 0x00) | (i % 2) | ((i / 7) & 0x30));
  return samples;
}

TEST_F(FileCommandsTest, OpenReplacesTheCaptureOnScreen) {
  TSDIAppForm& w = *f.form;
  // The two settings get different port names so the test can show that each one survives the
  // load.
  w.PendingSettings.PortName = "COM3";
  w.ActiveSettings.PortName = "COM2";
  // Left over from the previous capture: a zoom, a placed cursor, readouts.
  w.ZoomFactor = 4;
  // The zoom, cursor and panel readouts are set to values a load must reset.
  w.AppliedZoom = 4;
  w.XCursorPos = 40;
  w.StatusBar->SetPanelText(0, "   400%");
  w.StatusBar->SetPanelText(5, "12us");

  HandMadeCapture file;
  file.Count = 2048;
  file.Frequency = 2;
  file.Mode = AutoCmp;
  file.Levels = {1, 0, 0, 1, 0, 0, 0, 1};
  file.Edge = 6;
  file.Samples = SomeSamples(2048);
  const QString path = Put("first.kvx", file.File());
  // Open feeds the path to the fake file dialog and then triggers the action, the same way a user
  // would.
  Open(path);

  EXPECT_TRUE(f.ui.Messages.empty());
  ASSERT_EQ(f.ui.FileDialogs.size(), 1u);
  EXPECT_FALSE(f.ui.FileDialogs[0].Save);
  // The filter uses a description|pattern pair, and FilterIndex 1 selects its first entry.
  EXPECT_EQ(f.ui.FileDialogs[0].Request.Filter, "KVX files (*.kvx)|*.kvx");
  EXPECT_EQ(f.ui.FileDialogs[0].Request.FilterIndex, 1);

  EXPECT_EQ(w.ActiveSettings, (CaptureSettings{2, 2048, AutoCmp, "COM2"}));
  EXPECT_EQ(w.PendingSettings, (CaptureSettings{2, 2048, AutoCmp, "COM3"}));
  // Frequency index 2 is shown as 20kHz, and the summary names the active port, COM2, not the
  // pending one.
  EXPECT_EQ(w.stSettings->text(), " Settings: 20kHz, 2048 samples, Auto CMP, COM2 ");
  EXPECT_EQ(w.TriggerLevels, (std::array<std::int32_t, 8>{1, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(w.EdgeChannel, 6);
  // Level 1 shows Image2 and level 0 shows Image1, matching the file's levels {1,0,0,1,0,0,0,1}.
  const G glyphs[8] = {G::Image2, G::Image1, G::Image1, G::Image2,
                       G::Image1, G::Image1, G::Image1, G::Image2};
  for (int k = 0; k < 8; ++k) {
    auto* button = w.findChild<SpeedButton*>(QStringLiteral("SpeedButton%1").arg(k + 1));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Glyph(), glyphs[k]) << k;
    EXPECT_TRUE(button->isEnabled()) << k;
  }
  EXPECT_EQ(w.SampleBuffer, file.Samples);
  EXPECT_EQ(f.Panel(9), "2048 Bytes read");
  EXPECT_EQ(w.CurrentFileName, path);
  EXPECT_EQ(w.windowTitle(), path + " - Korvex v1.0.21");
  // The progress maximum follows the buffer size from the header, not the number of samples. The
  // next test shows this with 1024 against 2048.
  EXPECT_EQ(w.ProgressBar->maximum(), 2048);

  // Traces built at one pixel per sample, then the view reset to 100 % with no cursors.
  EXPECT_EQ(w.PaintBox1->width(), 2047);
  EXPECT_FALSE(w.ChannelTraces[7].empty());
  EXPECT_EQ(w.ZoomFactor, 1);
  EXPECT_EQ(w.AppliedZoom, 1);
  EXPECT_EQ(w.XCursorPos, -1);
  EXPECT_EQ(f.Panel(0), "   100%");
  EXPECT_EQ(f.Panel(5), "");

  // And painted: channel 1 high, then its edge at x = 100 and low.
  const RowLayout layout = w.Layout();
  // Up to x = 100 channel 1 is drawn on its high line. At x = 100 the edge crosses between its
  // rows, and after that it is drawn on its low line.
  EXPECT_EQ(f.Pixel(50, layout.HighY(0)), clBlack);
  EXPECT_EQ(f.Pixel(50, layout.LowY(0)), clCream);
  EXPECT_EQ(f.Pixel(100, layout.HighY(0) + 10), clBlack);
  EXPECT_EQ(f.Pixel(150, layout.LowY(0)), clBlack);
  EXPECT_EQ(f.Pixel(150, layout.HighY(0)), clCream);
}

TEST_F(FileCommandsTest, SampleCountFieldIsABufferSizeNotALength) {
  HandMadeCapture file;
  file.Count = 1024;
  file.Samples = SomeSamples(2048);
  Open(Put("long.kvx", file.File()));
  TSDIAppForm& w = *f.form;
  EXPECT_EQ(w.SampleBuffer.size(), 2048u);
  EXPECT_EQ(w.ActiveSettings.BufferSize, 1024u);
  EXPECT_EQ(w.PendingSettings.BufferSize, 1024u);
  // The maximum is 1024 while 2048 samples are loaded and the width is 2047, so the drawing
  // follows the samples.
  EXPECT_EQ(w.ProgressBar->maximum(), 1024);
  EXPECT_EQ(f.Panel(9), "2048 Bytes read");
  EXPECT_EQ(w.PaintBox1->width(), 2047);
}

TEST_F(FileCommandsTest, FileWithoutSamplesKeepsTheTracesOnScreen) {
  // ShowCapture puts 300 samples on screen first, so that loading an empty file has traces it
  // could disturb.
  f.ShowCapture(SomeSamples(300));
  const ChannelTraces traces = f.form->ChannelTraces;
  const QImage pixels = f.form->PaintBox1->VisibleImage().copy();

  HandMadeCapture file;
  file.Count = 4096;
  file.Frequency = 3;
  file.Mode = Manual;
  Open(Put("empty.kvx", file.File()));
  EXPECT_TRUE(f.ui.Messages.empty());
  EXPECT_TRUE(f.form->SampleBuffer.empty());
  EXPECT_EQ(f.Panel(9), "0 Bytes read");
  EXPECT_EQ(f.form->ActiveSettings.BufferSize, 4096u);
  // Frequency index 3 is shown as 2kHz. The settings change even though no samples arrive.
  EXPECT_EQ(f.form->stSettings->text(), " Settings: 2kHz, 4096 samples, Manual, COM1 ");
  EXPECT_TRUE(f.form->ChannelTraces == traces);
  EXPECT_TRUE(f.form->PaintBox1->VisibleImage() == pixels);  // repainted, to the same picture
}

// The sound file is 13 + 6 + 1 = 20 bytes. Each byte is flipped with three masks, giving 60 opens,
// and each open must produce exactly one message while leaving the window as it was.
TEST_F(FileCommandsTest, EverySingleByteCorruptionIsRefusedAndChangesNothing) {
  HandMadeCapture shown;
  shown.Count = 2048;
  shown.Frequency = 1;
  shown.Mode = AutoEdge;
  shown.Levels[3] = 1;
  shown.Edge = 3;
  shown.Samples = SomeSamples(400);
  Open(Put("shown.kvx", shown.File()));
  ASSERT_TRUE(f.ui.Messages.empty());
  // The snapshot is taken after a sound file has loaded, so a refused Open is compared against a
  // real capture.
  const WindowState before = WindowState::Of(*f.form);

  HandMadeCapture small;
  small.Count = 1024;
  small.Mode = AutoCmp;
  small.Levels = {0, 1, 1, 0, 0, 0, 1, 0};
  small.Samples = {0x00, 0xFF, 0x5A, 0xA5, 0x81, 0x18};
  const Bytes sound = small.File();
  const QString path = Path("bad.kvx");
  int refusals = 0;
  for (std::size_t at = 0; at < sound.size(); ++at) {
    for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes bad = sound;
      bad[at] ^= flip;
      WriteBytes(path, bad);
      const std::size_t shownBefore = f.ui.Messages.size();
      Open(path);
      const std::string what = "byte " + std::to_string(at) + " ^ " + std::to_string(flip);
      ASSERT_EQ(f.ui.Messages.size(), shownBefore + 1) << what;
      EXPECT_EQ(LastMessage().Text, "This is not proper *.kvx file format.") << what;
      EXPECT_EQ(LastMessage().Caption, "File Read Error") << what;
      EXPECT_EQ(LastMessage().Kind, MessageKind::Plain) << what;
      EXPECT_EQ(LastMessage().Buttons, mbOK) << what;
      // Every field of the window, pixels included, must match the snapshot after each refusal.
      ExpectSameWindow(before, WindowState::Of(*f.form), what);
      ++refusals;
    }
  }
  EXPECT_EQ(refusals, static_cast<int>(3 * sound.size()));

  // Too short to hold a header, though some of these fold to a CRC of 0 (the empty file does).
  for (std::size_t length = 0; length < 14; ++length) {
    // Both the prefixes of the sound file and the zero files of lengths 0 to 13 must be refused
    // with the format message.
    WriteBytes(path, Bytes(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(length)));
    Open(path);
    EXPECT_EQ(LastMessage().Text, "This is not proper *.kvx file format.") << length;
    WriteBytes(path, Bytes(length, 0x00));
    Open(path);
    EXPECT_EQ(LastMessage().Text, "This is not proper *.kvx file format.") << length;
    ExpectSameWindow(before, WindowState::Of(*f.form), "length " + std::to_string(length));
  }
}

// What the channel buttons show after Open, by the loaded mode. Before each case the buttons
// show an Auto CMP pattern, so that "left as they are" can be told from a redraw.
TEST_F(FileCommandsTest, ChannelButtonsShowTheLoadedPattern) {
  // A state is enabled with the given glyph, while a blank state is enabled with Image5 and an off
  // state is disabled with Image5.
  const auto on = [](G glyph) { return ChannelButtonState{glyph, true}; };
  const ChannelButtonState blank{G::Image5, true};
  const ChannelButtonState off{G::Image5, false};
  HandMadeCapture previous;
  previous.Levels = {1, 0, 1, 0, 1, 0, 1, 0};
  const std::array<ChannelButtonState, 8> previousButtons = {
      on(G::Image2), on(G::Image1), on(G::Image2), on(G::Image1),
      on(G::Image2), on(G::Image1), on(G::Image2), on(G::Image1)};

  struct Case {
    const char* name;
    std::uint8_t mode;
    std::array<std::uint8_t, 8> levels;
    std::uint8_t edge;
    std::array<ChannelButtonState, 8> buttons;
  };
  const Case cases[] = {
      {"edge channel 5 rising", AutoEdge, {0, 0, 0, 0, 0, 1, 0, 0}, 5,
       {blank, blank, blank, blank, blank, on(G::Image4), blank, blank}},
      {"edge channel 0 falling", AutoEdge, {0, 1, 1, 1, 1, 1, 1, 1}, 0,
       {on(G::Image3), blank, blank, blank, blank, blank, blank, blank}},
      {"manual", Manual, {1, 1, 0, 0, 1, 1, 0, 0}, 2, {off, off, off, off, off, off, off, off}},
      {"auto cmp", AutoCmp, {0, 0, 1, 1, 0, 1, 0, 1}, 0,
       {on(G::Image1), on(G::Image1), on(G::Image2), on(G::Image2), on(G::Image1),
        on(G::Image2), on(G::Image1), on(G::Image2)}},
      {"unknown mode", 3, {0, 0, 0, 0, 0, 0, 0, 0}, 0, previousButtons},
      {"unknown mode 255", 255, {1, 1, 1, 1, 1, 1, 1, 1}, 7, previousButtons},
      // Values no button click makes: the display is made safe, the values are kept.
      {"level 7 and 255", AutoCmp, {7, 0, 255, 0, 0, 0, 0, 2}, 0,
       {on(G::Image2), on(G::Image1), on(G::Image2), on(G::Image1), on(G::Image1),
        on(G::Image1), on(G::Image1), on(G::Image2)}},
      {"edge channel 200", AutoEdge, {1, 1, 1, 1, 1, 1, 1, 1}, 200,
       {blank, blank, blank, blank, blank, blank, blank, blank}},
      {"edge level 9", AutoEdge, {0, 0, 0, 9, 0, 0, 0, 0}, 3,
       {blank, blank, blank, on(G::Image4), blank, blank, blank, blank}},
  };
  for (const Case& c : cases) {
    // The previous file is reopened before each case, so each case starts from the alternating CMP
    // display. The unknown-mode cases can then only pass by leaving those buttons untouched.
    Open(Put("previous.kvx", previous.File()));
    HandMadeCapture file;
    file.Mode = c.mode;
    file.Levels = c.levels;
    file.Edge = c.edge;
    file.Samples = SomeSamples(10);
    Open(Put("case.kvx", file.File()));
    EXPECT_TRUE(f.ui.Messages.empty()) << c.name;
    for (int k = 0; k < 8; ++k) {
      const SpeedButton* button = f.form->ChannelButtons[k];
      EXPECT_EQ(button->Glyph(), c.buttons[k].Glyph) << c.name << ", SpeedButton" << k + 1;
      EXPECT_EQ(button->isEnabled(), c.buttons[k].Enabled) << c.name << ", SpeedButton" << k + 1;
      // The raw levels and edge from the file are kept even where the buttons show something else.
      EXPECT_EQ(f.form->TriggerLevels[k], c.levels[k]) << c.name;
    }
    EXPECT_EQ(f.form->EdgeChannel, c.edge) << c.name;
    EXPECT_EQ(f.form->ActiveSettings.TriggerMode, c.mode) << c.name;
  }
}

// A file system that changes while the dialog is open, or paths that are no file at all.
TEST_F(FileCommandsTest, RefusesWhatCannotBeReadAndChangesNothing) {
  HandMadeCapture shown;
  shown.Samples = SomeSamples(500);
  Open(Put("shown.kvx", shown.File()));
  const WindowState before = WindowState::Of(*f.form);

  const QString fileDoesNotExist = "File does not exist";
  const QString ioError = "IO error.";
  const QString tooLarge = "The file is too large for a capture: more than 1048576 samples.";
  // sparse makes a file of the given size with ftruncate and writes no data to it. This lets the
  // size limit be tested without writing a terabyte.
  const auto sparse = [&](const char* name, off_t size) {
    const int fd = ::open(Path(name).toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return Path(name);
  };
  // The dialog answers with a sound file, which is then removed or replaced.
  const QString vanishing = Path("vanishing.kvx");
  // replaceBy returns a closure that the fake UI runs while the dialog is open. It deletes
  // vanishing.kvx and lets make put something else, or nothing, at that path.
  const auto replaceBy = [&](auto make) {
    return [vanishing, make] {
      ::remove(vanishing.toLocal8Bit().constData());
      make(vanishing);
    };
  };
  struct Case {
    const char* name;
    QString path;
    std::function<void()> whileDialogOpen;
    QString text;
  };
  const Case cases[] = {
      {"never existed", Path("absent.kvx"), nullptr, fileDoesNotExist},
      {"a folder", QDir(dir.path()).mkdir("folder.kvx") ? Path("folder.kvx") : "", nullptr,
       ioError},
      {"a named pipe", ::mkfifo(Path("pipe.kvx").toLocal8Bit().constData(), 0644) == 0
                           ? Path("pipe.kvx") : "", nullptr, ioError},
      {"deleted after the dialog", vanishing, replaceBy([](const QString&) {}),
       fileDoesNotExist},
      {"a folder by the time it is read", vanishing,
       replaceBy([](const QString& p) { QDir().mkdir(p); }), ioError},
      {"a pipe by the time it is read", vanishing,
       replaceBy([](const QString& p) { ::mkfifo(p.toLocal8Bit().constData(), 0644); }),
       ioError},
      // Refused from the size alone: a buffer of this size could not even be allocated.
      {"one byte over the limit", sparse("over.kvx", static_cast<off_t>(kMaxCaptureFileSize) + 1),
       nullptr, tooLarge},
      {"a terabyte", sparse("huge.kvx", off_t{1} << 40), nullptr, tooLarge},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.path.isEmpty()) << c.name;
    // The cases that replace the file need vanishing.kvx to exist as a sound file when the dialog
    // opens, so it is recreated before each of them.
    if (c.whileDialogOpen) {
      ::remove(vanishing.toLocal8Bit().constData());
      Put("vanishing.kvx", shown.File());
    }
    f.ui.DuringFileDialog = c.whileDialogOpen;
    const std::size_t shownBefore = f.ui.Messages.size();
    Open(c.path);
    // The hook is cleared so that later Opens run no leftover closure.
    f.ui.DuringFileDialog = nullptr;
    ASSERT_EQ(f.ui.Messages.size(), shownBefore + 1) << c.name;
    const MessageBoxRequest& box = LastMessage();
    EXPECT_EQ(box.Text, c.text) << c.name;
    EXPECT_EQ(box.Kind, MessageKind::Plain) << c.name;
    // I/O errors use the File Error caption with OK and Cancel. Missing and oversized files use
    // File Read Error with OK only.
    if (c.text == ioError) {
      EXPECT_EQ(box.Caption, "File Error") << c.name;
      EXPECT_EQ(box.Buttons, mbOK | mbCancel) << c.name;
    } else {
      EXPECT_EQ(box.Caption, "File Read Error") << c.name;
      EXPECT_EQ(box.Buttons, mbOK) << c.name;
    }
    ExpectSameWindow(before, WindowState::Of(*f.form), c.name);
  }

  // Cancelling the dialog does nothing at all.
  f.ui.FileAnswers.push_back(std::nullopt);
  const std::size_t shownBefore = f.ui.Messages.size();
  // A nullopt answer stands for cancelling the dialog. No message may follow, and the window must
  // stay unchanged.
  f.form->FileOpen1->trigger();
  EXPECT_EQ(f.ui.Messages.size(), shownBefore);
  ExpectSameWindow(before, WindowState::Of(*f.form), "cancelled");
}

// The largest file accepted: exactly at the limit (all zeros is a sound capture of zeros).
TEST_F(FileCommandsTest, FileAtTheSizeLimitLoads) {
  const QString path = Path("limit.kvx");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The resized file is all zeros. Because a zero header and zero samples check out, it parses
    // as a sound capture.
    ASSERT_TRUE(file.resize(static_cast<qint64>(kMaxCaptureFileSize)));
  }
  Open(path);
  EXPECT_TRUE(f.ui.Messages.empty());
  // The samples are the file size minus the 14 header and check bytes. The panel shows that count
  // as 1048576.
  EXPECT_EQ(f.form->SampleBuffer.size(), kMaxCaptureSamples);
  EXPECT_EQ(f.Panel(9), "1048576 Bytes read");
  // The buffer size is 0 because the zero header's count field is 0.
  EXPECT_EQ(f.form->ActiveSettings.BufferSize, 0u);
  EXPECT_EQ(f.form->PaintBox1->width(), 1048575);
}

TEST_F(FileCommandsTest, CtrlOOpensAndCtrlSSaves) {
  EXPECT_EQ(f.form->FileOpen1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
  EXPECT_EQ(f.form->FileSave1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
  f.form->activateWindow();
  // The window is activated and waited on first, because Qt shortcuts here need an active window
  // to receive the key clicks.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.form.get()));
  QTest::keyClick(f.form.get(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(f.ui.FileDialogs.size(), 1u);
  EXPECT_FALSE(f.ui.FileDialogs[0].Save);
  // A nonempty capture is put in place before Ctrl+S, and the second dialog recorded must be a
  // Save dialog.
  f.form->SampleBuffer = {1, 2, 3};
  QTest::keyClick(f.form.get(), Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(f.ui.FileDialogs.size(), 2u);
  EXPECT_TRUE(f.ui.FileDialogs[1].Save);
}

}  // namespace
}  // namespace kvx
