// Measurements under the pointer in the real window: the tool tip that shows when the pointer
// rests over a channel's row, for a capture opened from a file.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QToolTip>

#include "app/additions.h"
#include "files/file_commands_support.h"
#include "measure/pulse_tool_tip.h"
#include "platform/scroll_box.h"
#include "support/window_actions.h"

namespace kvx {
namespace {

using testing::FormFixture;
using testing::HandMadeCapture;

struct Measuring {
  Measuring() { new WindowAdditions(*f.form); }

  // Opens a file holding the samples, taken at 200 kHz, as the user would.
  void Open(const testing::Bytes& samples, std::uint8_t frequency) {
    HandMadeCapture file;
    file.Count = static_cast<std::uint16_t>(samples.size());
    file.Frequency = frequency;
    file.Samples = samples;
    const QString path = folder.filePath(QStringLiteral("pulses.kvx"));
    testing::WriteBytes(path, file.File());
    f.ui.FileAnswers.push_back(path);
    f.form->FileOpen1->trigger();
    ASSERT_EQ(f.form->SampleBuffer, samples);
  }
  // The pointer rests over channel index k's row at paint-box x.
  void RestAt(int x, int k) {
    QToolTip::hideText();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 1000));
    const int y = f.form->Layout().RowTop(k) + 5;
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), f.form->PaintBox1->mapToGlobal(QPointF(x, y)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&move);
    qApp->notify(f.form->PaintBox1, &move);
  }
  // What the tip says once it shows; empty when none shows within a second.
  std::string Tip() {
    if (!QTest::qWaitFor([] { return QToolTip::isVisible(); }, 1000)) return {};
    return QToolTip::text().toStdString();
  }

  FormFixture f;
  QTemporaryDir folder;
};

// Channel 3 low for 100 samples, then pulses high for 25 samples every 50; channel 5 high for
// 30 samples every 40 from the start; the other channels low throughout.
testing::Bytes Pulses() {
  testing::Bytes samples(2048, 0x00);
  for (std::size_t i = 100; i < samples.size(); ++i)
    if ((i - 100) % 50 < 25) samples[i] |= 0x20;
  for (std::size_t i = 0; i < samples.size(); ++i)
    if (i % 40 < 30) samples[i] |= 0x08;
  return samples;
}

TEST(PulseToolTip, TellsWidthPeriodAndDutyOfThePulseUnderThePointer) {
  Measuring m;
  m.Open(Pulses(), 1);  // 200 kHz: 5 us a sample
  struct Case {
    int zoom;
    int x;  // at that zoom
    int channel;
    const char* tip;
  } cases[] = {
      {1, 110, 2, "Ch. 3: high, 125 us\nperiod 250 us (4.0000 kHz), duty 50 %"},
      {1, 135, 2, "Ch. 3: low, 125 us\nperiod 250 us (4.0000 kHz), duty 50 %"},
      {1, 50, 2, "Ch. 3: low, \u2265 500 us"},
      {1, 300, 0, "Ch. 1: low, \u2265 10.240 ms"},
      {1, 45, 4, "Ch. 5: high, 150 us\nperiod 200 us (5.0000 kHz), duty 75 %"},
      {1, 10, 4, "Ch. 5: high, \u2265 150 us"},
      {4, 110 * 4 + 3, 2, "Ch. 3: high, 125 us\nperiod 250 us (4.0000 kHz), duty 50 %"},
      {8, 2047 * 8 - 20, 4, "Ch. 5: high, \u2265 40 us"},  // the last pulse runs to the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tip);
    if (m.f.form->ZoomFactor != c.zoom) {
      m.f.form->ZoomFactor = c.zoom / 2;  // one step of "Zoom In" to reach it
      m.f.form->ToolButton4Click();
    }
    m.f.form->ScrollBox1->SetHorzPosition(std::max(0, c.x - 200));
    m.RestAt(c.x, c.channel);
    EXPECT_EQ(m.Tip(), c.tip);
  }
}

TEST(PulseToolTip, NoneBesideTheRowsOrWhileDraggingAndTheMouseWorksAsBefore) {
  Measuring m;
  m.Open(Pulses(), 0);
  m.RestAt(110, 2);
  EXPECT_EQ(m.Tip(), "Ch. 3: high, 12.5 us\nperiod 25.0 us (40.0000 kHz), duty 50 %");

  // Above the first row.
  QToolTip::hideText();
  testing::HoverAt(m.f, 110);  // y 300: a row; then up out of the rows
  QMouseEvent above(QEvent::MouseMove, QPointF(110, 5), m.f.form->PaintBox1->mapToGlobal(QPointF(110, 5)),
                    Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  qApp->notify(m.f.form->PaintBox1, &above);
  QTest::qWait(PulseToolTip::kRestMilliseconds + 200);
  EXPECT_FALSE(QToolTip::isVisible());

  // A press places the cursor as always and takes the tip away; no tip while dragging.
  m.f.form->ToolButton8->click();
  m.RestAt(110, 2);
  ASSERT_FALSE(m.Tip().empty());
  testing::PressAt(m.f, 120);
  EXPECT_FALSE(QToolTip::isVisible());
  EXPECT_EQ(m.f.form->XCursorPos, 120);
  testing::DragTo(m.f, 130);
  QTest::qWait(PulseToolTip::kRestMilliseconds + 200);
  EXPECT_FALSE(QToolTip::isVisible());
  EXPECT_EQ(m.f.form->XCursorPos, 130);
  EXPECT_EQ(m.f.Panel(2), "X:65.0 us");
  testing::ReleaseAt(m.f, 130);
}

TEST(PulseToolTip, CountsSamplesForACaptureWithoutATimeBase) {
  Measuring m;
  m.Open(Pulses(), 9);
  m.RestAt(110, 2);
  EXPECT_EQ(m.Tip(), "Ch. 3: high, 25 samples\nperiod 50 samples, duty 50 %");
}

}  // namespace
}  // namespace kvx
