// GO to a shown capture over a real pseudo-terminal: the termios port on one side, the simulated
// analyser on the other, the acquisition ticking on a loop timer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/acquisition.h"
#include "device/crc8.h"
#include "platform/serial_port.h"
#include "sim/simulated_device.h"
#include "support/fault_name.h"
#include "support/loop_host.h"

namespace kvx::testing {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Fixture shared by every case here. Start must run before anything touches device, port or
// acquisition. Members are destroyed in reverse order of declaration, so acquisition goes first,
// then port, then the simulator, while host, from which the acquisition was built, outlives them
// all.
class EndToEnd : public ::testing::Test {
 protected:
  void Start(sim::SimulatorOptions options) {
    device = std::make_unique<sim::SimulatedDevice>(options);
    const std::string path = device->DevicePath();
    // The resolver maps only the name "KORVEX_COM1" to the simulator's pseudo-terminal path and
    // yields nullopt for any other name.
    port = std::make_unique<SerialPort>([path](const std::string& name) -> std::optional<std::string> {
      if (name == "KORVEX_COM1") return path;
      return std::nullopt;
    });
    acquisition = std::make_unique<Acquisition>(*port, host);
  }

  // The bytes the device should have received for one sound acquisition.
  Bytes ExpectedExchange() const {
    // Built from host.Active, the settings of the run just made, so it is only meaningful after a
    // GO. The exchange is Identify, the acquire packet, one request byte for each block k from 1
    // to BufferSize / kBlockSize - 1 (block 0 gets no byte of its own), then Checksum and Quit.
    const AcquireCommand packet =
        BuildAcquireCommand(host.Active, host.Pattern.TriggerLevels, host.Pattern.EdgeChannel);
    Bytes bytes{CmdIdentify};
    bytes.insert(bytes.end(), packet.begin(), packet.end());
    for (std::uint32_t k = 1; k < host.Active.BufferSize / kBlockSize; ++k)
      bytes.push_back(static_cast<std::uint8_t>(k));
    bytes.push_back(CmdChecksum);
    bytes.push_back(CmdQuit);
    return bytes;
  }

  // One sample per raw device byte, passed through ReorderDeviceSample, so it can be compared with
  // what the host was given.
  SampleBuffer DeviceSamplesReordered() const {
    SampleBuffer samples;
    for (const std::uint8_t b : device->LastCaptureDeviceBytes())
      samples.push_back(ReorderDeviceSample(b));
    return samples;
  }

  // Waits for the Quit byte that STOP sends just before closing.
  Bytes ReceivedAfterQuit(std::size_t expectedCount) const {
    // The wait's result is not checked: if the bytes never arrive within 2 s, the comparison made
    // by the caller fails instead.
    device->WaitForReceived(expectedCount, 2s);
    return device->ReceivedBytes();
  }

  LoopHost host;
  std::unique_ptr<sim::SimulatedDevice> device;
  std::unique_ptr<SerialPort> port;
  std::unique_ptr<Acquisition> acquisition;
};

struct CaptureCase {
  const char* name;
  CaptureSettings settings;
  TriggerPattern pattern;
  // Passed as the first SimulatorOptions field; the paced case makes the simulator pace its
  // answers.
  bool paced;
};

class SoundCapture : public EndToEnd, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(SoundCapture, GoToAShownCaptureWithTheExactBytesOnTheWire) {
  Start({GetParam().paced, sim::Fault::None});
  host.Pending = GetParam().settings;
  host.Pattern = GetParam().pattern;
  // Twice on the same terminal: each GO opens the port afresh.
  for (int run = 0; run < 2; ++run) {
    // Only the bytes past this count belong to this run, because the second run writes to the same
    // terminal after the first.
    const std::size_t receivedBefore = device->ReceivedBytes().size();
    acquisition->Go();
    ASSERT_TRUE(host.RunUntilIdle(*acquisition, 20s)) << "run " << run;
    EXPECT_TRUE(host.Boxes.empty()) << (host.Boxes.empty() ? "" : host.Boxes.front());
    EXPECT_EQ(host.Completions, run + 1);
    EXPECT_EQ(host.Samples.size(), GetParam().settings.BufferSize);
    EXPECT_EQ(host.Samples, DeviceSamplesReordered());
    // Completion must leave the port closed, since the next GO opens it again.
    EXPECT_FALSE(port->IsOpen());
    const Bytes expected = ExpectedExchange();
    const Bytes received = ReceivedAfterQuit(receivedBefore + expected.size());
    EXPECT_EQ(Bytes(received.begin() + static_cast<std::ptrdiff_t>(receivedBefore), received.end()),
              expected)
        << "run " << run;
  }
  EXPECT_EQ(device->CapturesTaken(), 2);
}

// The channel indexes TriggerLevels without a check, so it must lie within that array. The level
// is 1 for a rising edge and 0 for a falling one.
TriggerPattern EdgePattern(std::int32_t channel, bool rising) {
  TriggerPattern pattern;
  pattern.EdgeChannel = channel;
  pattern.TriggerLevels[static_cast<std::size_t>(channel)] = rising ? 1 : 0;
  return pattern;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SoundCapture,
    ::testing::Values(CaptureCase{"Defaults", {0, 1024, AutoCmp, "COM1"}, {}, false},
                      CaptureCase{"Edge32768", {1, 32768, AutoEdge, "COM1"}, EdgePattern(3, true), false},
                      CaptureCase{"PacedManual2048", {0, 2048, Manual, "COM1"}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  sim::Fault fault;
  std::uint32_t bufferSize;
  std::string box;   // the text the box begins with
  bool packetSent;   // the identification matched
  Bytes tail;        // what the client sent after the packet (or after 0x49)
};

class DeviceFault : public EndToEnd, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DeviceFault, EndsInItsOwnErrorWithThePortClosed) {
  const FaultCase& c = GetParam();
  Start({false, c.fault});
  host.Pending.BufferSize = c.bufferSize;
  // Preset samples show whether a failed run replaced them; they must survive whenever no packet
  // was sent.
  host.Samples = {1, 2, 3};
  acquisition->Go();
  ASSERT_TRUE(host.RunUntilIdle(*acquisition, 20s));
  ASSERT_EQ(host.Boxes.size(), 1u);
  EXPECT_EQ(host.Boxes.front().substr(0, c.box.size()), c.box);
  EXPECT_EQ(host.Completions, 0);
  EXPECT_FALSE(port->IsOpen());
  EXPECT_FALSE(host.TimerEnabled);
  EXPECT_FALSE(host.Running);

  Bytes expected{CmdIdentify};
  if (c.packetSent) {
    // Uses an empty pattern and channel 0, because this test never sets host.Pattern.
    const AcquireCommand packet = BuildAcquireCommand(host.Active, {}, 0);
    expected.insert(expected.end(), packet.begin(), packet.end());
  }
  expected.insert(expected.end(), c.tail.begin(), c.tail.end());
  device->WaitForReceived(expected.size(), 2s);
  EXPECT_EQ(device->ReceivedBytes(), expected);

  // A wrong CRC still keeps the received samples, and the box quotes the CRC worked out over the
  // device's capture bytes.
  if (c.fault == sim::Fault::WrongCrc) {
    const Bytes capture = device->LastCaptureDeviceBytes();
    EXPECT_NE(host.Boxes.front().find("\nCRC counted: " + std::to_string(Crc8(capture))),
              std::string::npos);
    EXPECT_EQ(host.Samples, DeviceSamplesReordered());  // kept, though not shown
  }
  if (!c.packetSent) {
    EXPECT_EQ(host.Samples, (SampleBuffer{1, 2, 3}));
  }
  // Only the HangUp fault may leave the simulator hung up.
  EXPECT_EQ(device->HungUp(), c.fault == sim::Fault::HangUp);
}

// Each tail is what follows the packet, or what follows Identify when no packet was sent.
// ShortBlock and WrongCrc use 2048 samples so that a block request byte 1 appears.
INSTANTIATE_TEST_SUITE_P(
    Faults, DeviceFault,
    ::testing::Values(
        FaultCase{sim::Fault::Silence, 1024, std::string(kNoAnswerErrorText), false, {CmdQuit}},
        FaultCase{sim::Fault::WrongIdentification, 1024, std::string(kIdentificationErrorText),
                  false, {CmdQuit}},
        FaultCase{sim::Fault::IdentificationCrLf, 1024, std::string(kIdentificationErrorText),
                  false, {CmdQuit}},
        FaultCase{sim::Fault::ShortIdentification, 1024, std::string(kNoAnswerErrorText), false,
                  {CmdQuit}},
        FaultCase{sim::Fault::ShortBlock, 2048, std::string(kResponseErrorText), true,
                  {1, CmdQuit}},
        FaultCase{sim::Fault::WrongCrc, 2048, std::string(kCrcMismatchErrorText), true,
                  {1, CmdChecksum, CmdQuit}},
        FaultCase{sim::Fault::NoCrc, 1024, std::string(kCrcNotSentErrorText), true,
                  {CmdChecksum, CmdQuit}},
        // The line is dead by the time STOP sends Quit.
        FaultCase{sim::Fault::HangUp, 1024, std::string(kResponseErrorText), true, {}}),
    [](const auto& info) { return testing::FaultParameterName(info.param.fault); });

// A capture that never triggers must stay in StateAwaitData with no box, however long the timer
// ticks, until the user stops it.
TEST_F(EndToEnd, ADeviceThatNeverTriggersWaitsWithoutABoxUntilStop) {
  Start({false, sim::Fault::NeverTrigger});
  acquisition->Go();
  host.RunFor(*acquisition, 600ms);
  EXPECT_TRUE(acquisition->Running());
  EXPECT_EQ(acquisition->State(), StateAwaitData);
  EXPECT_TRUE(host.Boxes.empty());
  acquisition->Stop(StopOrigin::ToolButton);
  EXPECT_FALSE(port->IsOpen());
  EXPECT_EQ(host.Panels[kBytesStatusPanel], "Stopped");
  // 1 + kAcquireCommandSize + 1 is the Identify byte, the packet and the final Quit.
  ASSERT_TRUE(device->WaitForReceived(1 + kAcquireCommandSize + 1, 2s));
  EXPECT_EQ(device->ReceivedBytes().back(), CmdQuit);
}

}  // namespace
}  // namespace kvx::testing
