// A capture file opened in the window while an acquisition runs, over the real serial port and
// the simulated device on a pseudo-terminal: the window shows and saves the file, the device's
// capture replaces it whole when its checksum matches, and nothing ever mixes the two.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <functional>
#include <string>

#include "device/acquisition.h"
#include "device/protocol.h"
#include "files/file_commands_support.h"
#include "sim/simulated_device.h"
#include "support/fault_name.h"
#include "support/form_fixture.h"
#include "support/hand_made_capture.h"
#include "support/window_acquisition.h"

namespace kvx {
namespace {

using namespace testing;

// A file of 1024 samples, all 0x00, at 2MHz in Auto CMP with every level low.
HandMadeCapture FileOfZeros() {
  HandMadeCapture file;
  file.Samples = Bytes(1024, 0x00);
  return file;
}

// What Save writes for a capture the device acquired with `settings`, while the channel
// buttons hold the all-low pattern of FileOfZeros.
Bytes SavedDeviceCapture(const CaptureSettings& settings, const SampleBuffer& samples) {
  HandMadeCapture file;
  file.Count = static_cast<std::uint16_t>(settings.BufferSize);
  file.Frequency = settings.FrequencyIndex;
  file.Mode = settings.TriggerMode;
  file.Samples.assign(samples.begin(), samples.end());
  return file.File();
}

SampleBuffer Reordered(const std::vector<std::uint8_t>& deviceBytes) {
  SampleBuffer samples;
  for (const std::uint8_t b : deviceBytes) samples.push_back(ReorderDeviceSample(b));
  return samples;
}

class OpenDuringAcquisition : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  // File > Open and File > Save as the user reaches them, the dialog answered with `path`.
  void Open(const QString& path) {
    f.ui.FileAnswers.push_back(path);
    f.form->FileOpen1->trigger();
  }
  Bytes SaveAndRead(const char* name) {
    f.ui.FileAnswers.push_back(Path(name));
    f.form->FileSave1->trigger();
    return ReadBytes(Path(name));
  }
  const Acquisition& Running() const { return f.form->CurrentAcquisition(); }
  QStringList Boxes() const {
    QStringList texts;
    for (const MessageBoxRequest& box : f.ui.Messages) texts << box.Text;
    return texts;
  }

  QTemporaryDir dir;
  FormFixture f;
};

struct Moment {
  const char* name;
  CaptureSettings settings;  // paced at the line's rate, of a device that sends only 0xFF
  std::function<bool(const Acquisition&)> reached;
};

class OpenAtAMoment : public OpenDuringAcquisition, public ::testing::WithParamInterface<Moment> {};

TEST_P(OpenAtAMoment, TheFileIsShownAndSavedAloneAndTheDevicesCaptureReplacesItWhole) {
  const Moment& moment = GetParam();
  sim::SimulatedDevice device(sim::SimulatorOptions{.Paced = true}, 0xFF);
  ComPortMapping mapping(device.DevicePath());
  const Bytes file = FileOfZeros().File();
  WriteBytes(Path("zeros.kvx"), file);
  f.form->PendingSettings = moment.settings;

  QTest::mouseClick(f.form->ToolButton19, Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return moment.reached(Running()); })) << "never got there";
  ASSERT_TRUE(Running().Running());
  Open(Path("zeros.kvx"));

  // The file, exactly, with its settings, while the acquisition goes on with its own bar.
  EXPECT_TRUE(Running().Running());
  EXPECT_EQ(f.form->SampleBuffer, SampleBuffer(1024, 0x00));
  EXPECT_EQ(f.form->ActiveSettings, (CaptureSettings{0, 1024, AutoCmp, "COM1"}));
  EXPECT_EQ(f.form->stSettings->text(), " Settings: 2MHz, 1024 samples, Auto CMP, COM1 ");
  EXPECT_EQ(f.form->PaintBox1->width(), 1023);
  EXPECT_EQ(f.form->ProgressBar->maximum(), static_cast<int>(moment.settings.BufferSize));
  EXPECT_EQ(SaveAndRead("during.kvx"), file);

  ASSERT_TRUE(WaitUntilStopped(f));
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(" | ").toStdString();
  // The device's capture, all of it, as if no file had been opened.
  const SampleBuffer deviceSamples(moment.settings.BufferSize, 0xFF);
  ASSERT_EQ(Reordered(device.LastCaptureDeviceBytes()), deviceSamples);
  EXPECT_EQ(f.form->SampleBuffer, deviceSamples);
  EXPECT_EQ(f.form->ActiveSettings, moment.settings);
  EXPECT_EQ(f.form->stSettings->text(),
            QString::fromStdString(SettingsSummary(moment.settings)));
  EXPECT_EQ(f.form->PaintBox1->width(), static_cast<int>(moment.settings.BufferSize) - 1);
  EXPECT_EQ(f.Panel(9), QString::fromStdString(BytesReadText(moment.settings.BufferSize)));
  EXPECT_EQ(f.form->ProgressBar->maximum(), static_cast<int>(moment.settings.BufferSize));
  // What the user chose by opening the file stays for the next GO.
  EXPECT_EQ(f.form->PendingSettings, (CaptureSettings{0, 1024, AutoCmp, "COM1"}));
  EXPECT_EQ(SaveAndRead("after.kvx"), SavedDeviceCapture(moment.settings, deviceSamples));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, OpenAtAMoment,
    ::testing::Values(
        // 32768 samples at the line's rate take 8.5 s; the file comes about 2 s in.
        Moment{"DuringTheTransfer", {0, 32768, Manual, "COM1"},
               [](const Acquisition& a) { return a.BytesReceived() >= 8 * kBlockSize; }},
        // At 2kHz the device samples for a second before it sends anything.
        Moment{"WhileTheDeviceSamples", {3, 2048, Manual, "COM1"},
               [](const Acquisition& a) { return a.State() == StateAwaitData; }}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  sim::Fault fault;
  const char* box;  // how the error box begins
};

class FailureAfterOpen : public OpenDuringAcquisition,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureAfterOpen, LeavesTheFileOnScreenAndInTheBufferUntouched) {
  sim::SimulatedDevice device(sim::SimulatorOptions{.Paced = true, .FaultMode = GetParam().fault});
  ComPortMapping mapping(device.DevicePath());
  const Bytes file = FileOfZeros().File();
  WriteBytes(Path("zeros.kvx"), file);
  f.form->PendingSettings = CaptureSettings{3, 2048, Manual, "COM1"};

  QTest::mouseClick(f.form->ToolButton19, Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return Running().BytesReceived() >= kBlockSize; }));
  ASSERT_TRUE(Running().Running());
  Open(Path("zeros.kvx"));
  const WindowState opened = WindowState::Of(*f.form);

  ASSERT_TRUE(WaitUntilStopped(f));
  ASSERT_EQ(Boxes().size(), 1);
  EXPECT_TRUE(Boxes().front().startsWith(QString::fromLatin1(GetParam().box)))
      << Boxes().front().toStdString();
  EXPECT_EQ(f.form->SampleBuffer, SampleBuffer(1024, 0x00));
  EXPECT_EQ(f.form->ActiveSettings, opened.Active);
  EXPECT_EQ(f.form->stSettings->text(), opened.Summary);
  EXPECT_TRUE(f.form->PaintBox1->VisibleImage() == opened.Pixels);
  EXPECT_EQ(SaveAndRead("after.kvx"), file);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailureAfterOpen,
    ::testing::Values(FailureCase{sim::Fault::WrongCrc, "CRC checksum error.\nError code: 3"},
                      FailureCase{sim::Fault::NoCrc, "CRC not sent by device.\nError code: 4"},
                      FailureCase{sim::Fault::ShortBlock,
                                  "Device present but response error.\nError code: 2"}),
    [](const auto& info) { return FaultParameterName(info.param.fault); });

TEST_F(OpenDuringAcquisition, WithoutAFileASaveWritesWhatHasArrivedDuringAndAfterAFailure) {
  sim::SimulatedDevice device(
      sim::SimulatorOptions{.Paced = true, .FaultMode = sim::Fault::WrongCrc});
  ComPortMapping mapping(device.DevicePath());
  const CaptureSettings settings{3, 2048, Manual, "COM1"};
  f.form->PendingSettings = settings;

  QTest::mouseClick(f.form->ToolButton19, Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return Running().BytesReceived() >= kBlockSize; }));
  ASSERT_TRUE(Running().Running());
  const Bytes during = SaveAndRead("during.kvx");
  ASSERT_TRUE(WaitUntilStopped(f));
  ASSERT_EQ(Boxes().size(), 1);

  const SampleBuffer deviceSamples = Reordered(device.LastCaptureDeviceBytes());
  ASSERT_EQ(deviceSamples.size(), 2048u);
  EXPECT_EQ(during, SavedDeviceCapture(settings, SampleBuffer(deviceSamples.begin(),
                                                              deviceSamples.begin() + 1024)));
  EXPECT_EQ(SaveAndRead("after.kvx"), SavedDeviceCapture(settings, deviceSamples));
}

}  // namespace
}  // namespace kvx
