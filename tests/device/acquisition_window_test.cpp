// GO and STOP in the window, over the real serial port and the simulated device on a
// pseudo-terminal, with the window's own timer.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <cstdlib>

#include "device/acquisition.h"
#include "device/protocol.h"
#include "sim/simulated_device.h"
#include "support/form_fixture.h"
#include "support/window_acquisition.h"

namespace kvx {
namespace {

using testing::ComPortMapping;
using testing::FormFixture;
using testing::WaitUntilStopped;

// Checks the idle state that every finished or failed run must return to: ToolButton18 and
// ToolButton19 enabled, ToolButton20 disabled, Settings1 and GO1 enabled, STOP1 disabled, Timer1
// stopped and the progress bar back at 0.
void ExpectIdle(const TSDIAppForm& w) {
  EXPECT_TRUE(w.ToolButton18->isEnabled() && w.ToolButton19->isEnabled());
  EXPECT_FALSE(w.ToolButton20->isEnabled());
  EXPECT_TRUE(w.Settings1->isEnabled() && w.GO1->isEnabled());
  EXPECT_FALSE(w.STOP1->isEnabled());
  EXPECT_FALSE(w.Timer1->isActive());
  EXPECT_EQ(w.ProgressBar->Position(), 0);
}

// Passes each byte, as the device sent it, through ReorderDeviceSample, which gives the buffer the
// form is expected to hold after a capture.
SampleBuffer Reordered(const std::vector<std::uint8_t>& deviceBytes) {
  SampleBuffer samples;
  for (std::uint8_t b : deviceBytes) samples.push_back(ReorderDeviceSample(b));
  return samples;
}

// ComPortMapping points COM1 at a path that cannot exist, so opening the port fails. The pending
// settings still become the shown ones, with frequency index 2 shown as 20kHz.
TEST(AcquisitionWindow, APortThatCannotBeOpenedStillCommitsTheSettings) {
  ComPortMapping mapping("/nonexistent/ttyKORVEX");
  FormFixture f;
  f.form->PendingSettings = CaptureSettings{2, 8192, AutoCmp, "COM1"};
  QTest::mouseClick(f.form->ToolButton19, Qt::LeftButton);
  ASSERT_EQ(f.ui.Messages.size(), 1u);
  EXPECT_EQ(f.ui.Messages[0].Kind, MessageKind::Error);
  EXPECT_EQ(f.ui.Messages[0].Caption, "Error");
  EXPECT_EQ(f.ui.Messages[0].Text, "Port opening error.");
  EXPECT_EQ(f.ui.Messages[0].Buttons, mbOK);
  EXPECT_EQ(f.form->stSettings->text(), " Settings: 20kHz, 8192 samples, Auto CMP, COM1 ");
  ExpectIdle(*f.form);
}

TEST(AcquisitionWindow, GoShowsTheDevicesCapture) {
  sim::SimulatedDevice device(sim::SimulatorOptions{.Paced = false});
  ComPortMapping mapping(device.DevicePath());
  FormFixture f;
  f.form->PendingSettings = CaptureSettings{1, 2048, AutoCmp, "COM1"};
  f.form->ToggleChannelButton(0);  // channel 1 high
  f.form->StatusBar->SetPanelText(7, "old");
  QTest::mouseClick(f.form->ToolButton19, Qt::LeftButton);
  // While the run is going, ToolButton19 and Settings1 are disabled and ToolButton20 and STOP1 are
  // enabled.
  EXPECT_FALSE(f.form->ToolButton19->isEnabled());
  EXPECT_TRUE(f.form->ToolButton20->isEnabled() && f.form->STOP1->isEnabled());
  EXPECT_FALSE(f.form->Settings1->isEnabled());
  ASSERT_TRUE(WaitUntilStopped(f));
  EXPECT_TRUE(f.ui.Messages.empty());
  ExpectIdle(*f.form);

  EXPECT_EQ(f.form->SampleBuffer, Reordered(device.LastCaptureDeviceBytes()));
  EXPECT_EQ(f.form->SampleBuffer.size(), 2048u);
  // The diagram uses one pixel per step between samples at 100 %, so 2048 samples give a width of
  // 2047, just as the 4 samples in the fault test give 3.
  EXPECT_EQ(f.form->PaintBox1->width(), 2047);
  EXPECT_EQ(f.Panel(9), "2048 Bytes read");
  EXPECT_EQ(f.Panel(7), "");  // emptied when the capture was installed
  EXPECT_EQ(f.Panel(0), "   100%");
  EXPECT_EQ(f.form->stSettings->text(), " Settings: 200kHz, 2048 samples, Auto CMP, COM1 ");
  // The wire: identify, the acquire packet, block 1, the checksum request, quit.
  const AcquireCommand packet = BuildAcquireCommand(f.form->ActiveSettings, f.form->TriggerLevels, 0);
  std::vector<std::uint8_t> expected{CmdIdentify};
  expected.insert(expected.end(), packet.begin(), packet.end());
  expected.insert(expected.end(), {0x01, CmdChecksum, CmdQuit});
  // The device receives on its own side. Waiting for exactly expected.size() bytes, for up to two
  // seconds, keeps the comparison from seeing a partial stream.
  ASSERT_TRUE(device.WaitForReceived(expected.size(), std::chrono::seconds(2)));
  EXPECT_EQ(device.ReceivedBytes(), expected);
  // The capture is on screen: the first sample's level of channel 1 at x = 0.
  const bool high = f.form->SampleBuffer[0] & 0x80;
  const int y = high ? f.form->Layout().HighY(0) : f.form->Layout().LowY(0);
  EXPECT_EQ(f.Pixel(0, y), clBlack);
}

TEST(AcquisitionWindow, DeviceFaultsEndInTheirBoxAndKeepThePreviousCapture) {
  // Each fault ends in a single error box. Only the start of its text is compared, because the
  // checksum text goes on with the received and counted values.
  struct Case { sim::Fault fault; const char* textStart; };
  const Case cases[] = {
      {sim::Fault::WrongIdentification, "No device or comunication error\nError code: 0"},
      {sim::Fault::ShortIdentification, "No device or comunication error.\nError code: 1"},
      {sim::Fault::WrongCrc, "CRC checksum error.\nError code: 3\n\nCRC received: "},
      {sim::Fault::NoCrc, "CRC not sent by device.\nError code: 4"},
  };
  for (const Case& c : cases) {
    // A new device and fixture are made for each case, so the received bytes and messages of one
    // fault do not carry into the next.
    sim::SimulatedDevice device(sim::SimulatorOptions{.Paced = false, .FaultMode = c.fault});
    ComPortMapping mapping(device.DevicePath());
    FormFixture f;
    // A four-sample capture is drawn first, and a failed run must leave it on screen untouched.
    f.ShowCapture(SampleBuffer{0x80, 0x00, 0x80, 0x00});
    const QImage before = f.form->PaintBox1->VisibleImage();
    QTest::mouseClick(f.form->ToolButton19, Qt::LeftButton);
    ASSERT_TRUE(WaitUntilStopped(f));
    ASSERT_EQ(f.ui.Messages.size(), 1u) << c.textStart;
    EXPECT_TRUE(f.ui.Messages[0].Text.startsWith(QString::fromUtf8(c.textStart)))
        << f.ui.Messages[0].Text.toStdString();
    EXPECT_EQ(f.ui.Messages[0].Caption, "Error");
    ExpectIdle(*f.form);
    EXPECT_EQ(f.form->PaintBox1->width(), 3);  // the previous traces
    EXPECT_EQ(f.form->PaintBox1->VisibleImage(), before);
    // At least the identify byte and the quit byte must have arrived; whatever came in between,
    // the last byte must be CmdQuit.
    ASSERT_TRUE(device.WaitForReceived(2, std::chrono::seconds(2)));
    EXPECT_EQ(device.ReceivedBytes().back(), CmdQuit);  // the device heard STOP
  }
}

TEST(AcquisitionWindow, StopFromTheButtonOrTheMenu) {
  for (const bool fromButton : {true, false}) {
    // NeverTrigger keeps the run waiting in StateAwaitData, so here it ends only through STOP.
    sim::SimulatedDevice device(
        sim::SimulatorOptions{.Paced = false, .FaultMode = sim::Fault::NeverTrigger});
    ComPortMapping mapping(device.DevicePath());
    FormFixture f;
    f.form->StatusBar->SetPanelText(7, "seven");
    f.form->GO1->trigger();
    // Identified, packet sent, waiting for a trigger that never comes.
    testing::RunUntil([&f] { return f.form->CurrentAcquisition().State() == StateAwaitData; },
                      10000);
    ASSERT_TRUE(f.form->CurrentAcquisition().Running());
    ASSERT_EQ(f.form->CurrentAcquisition().State(), StateAwaitData);
    QTest::qWait(200);  // several ticks more: it stays there
    EXPECT_EQ(f.form->CurrentAcquisition().State(), StateAwaitData);
    if (fromButton)
      QTest::mouseClick(f.form->ToolButton20, Qt::LeftButton);
    else
      f.form->STOP1->trigger();
    EXPECT_FALSE(f.form->CurrentAcquisition().Running());
    ExpectIdle(*f.form);
    EXPECT_TRUE(f.ui.Messages.empty());
    // The two paths differ in the status bar: the button empties panel 7 and writes Stopped in
    // panel 9, while the menu leaves panel 7 as it was and panel 9 empty.
    EXPECT_EQ(f.Panel(7), fromButton ? "" : "seven");
    EXPECT_EQ(f.Panel(9), fromButton ? "Stopped" : "");
    // Nine bytes: the identify byte, the seven-byte acquire packet and the quit byte.
    ASSERT_TRUE(device.WaitForReceived(9, std::chrono::seconds(2)));
    EXPECT_EQ(device.ReceivedBytes().back(), CmdQuit);
  }
}

}  // namespace
}  // namespace kvx
