// korvex-cli capture run as a process against the simulated analyser on a pseudo-terminal: the
// file it writes, and every way a capture can fail leaving no file behind.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/capture_files.h"
#include "device/protocol.h"
#include "platform/serial_port.h"
#include "sim/simulated_device.h"
#include "sim/target_signals.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Bytes;
using testing::Outcome;

// The device carries channel k (0 = channel 1) in bit k XOR 1; a file in bit 7 - k.
std::uint8_t Stored(std::uint8_t deviceByte) {
  // Worked example: device byte 0x01 holds channel 2 (bit 0 = 1 XOR 1) and is stored as 0x80 >> 1
  // = 0x40, while 0xFF stays 0xFF.
  std::uint8_t sample = 0;
  for (int k = 0; k < 8; ++k)
    if ((deviceByte >> (k ^ 1)) & 1) sample = static_cast<std::uint8_t>(sample | (0x80 >> k));
  return sample;
}

// Reads through Contents, so a missing file gives no bytes and the size checks then fail.
Bytes FileBytes(const fs::path& path) {
  const std::string text = testing::Contents(path);
  return Bytes(text.begin(), text.end());
}

// A pattern the simulated target shows early on, as "HLLH..." and as levels.
struct Levels {
  std::string letters;
  std::array<std::uint8_t, 8> values{};
};
// Channel k is bit 7 - k of the target's sample, which is the file's order. A sample of 0x90 gives
// "HLLHLLLL" and levels {1,0,0,1,0,0,0,0}.
Levels LevelsOfTarget(std::uint64_t index) {
  Levels levels;
  const std::uint8_t sample = sim::TargetSample(index);
  for (int k = 0; k < 8; ++k) {
    levels.values[k] = (sample >> (7 - k)) & 1;
    levels.letters += levels.values[k] ? 'H' : 'L';
  }
  return levels;
}

class CliCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvex-cli-capture-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The output lies inside the test's own folder, so FolderEmpty can show that a failed capture
    // left neither the file nor anything else.
    output_ = (dir_ / "run.kvx").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A fresh device for each run, so its received bytes and its last capture belong to that run
  // alone.
  void StartDevice(sim::Fault fault = sim::Fault::None) {
    device_ = std::make_unique<sim::SimulatedDevice>(sim::SimulatorOptions{false, fault});
  }
  testing::SpawnOptions OnPort(const std::string& port = "COM1") const {
    // The program is expected to find a port name's device in the variable KORVEX_<name>; the
    // error texts below show COM1 followed by the path it stood for.
    return {{"KORVEX_" + port + "=" + device_->DevicePath()}};
  }
  Outcome Capture(std::vector<std::string> arguments, const testing::SpawnOptions& options) const {
    // The output option comes first, and the case's own options follow it.
    arguments.insert(arguments.begin(), {"capture", "-o", output_});
    return testing::RunProgram(arguments, options);
  }
  bool FolderEmpty() const { return fs::directory_iterator(dir_) == fs::directory_iterator(); }
  // What the device received, once the quit byte (if it comes) had time to arrive.
  Bytes Received(std::size_t expected) const {
    // Waits at most 2 s for the count and then returns whatever came, so a short or an extra
    // exchange shows up in the size check.
    device_->WaitForReceived(expected, 2s);
    return device_->ReceivedBytes();
  }

  fs::path dir_;
  std::string output_;
  std::unique_ptr<sim::SimulatedDevice> device_;
};

// mode is 0 for CMP, 1 for EDGE and 2 for manual, and edge is the 0-based edge channel, as the
// cases below pair them with --trigger.
struct SoundCase {
  const char* name;
  std::vector<std::string> options;
  std::string port;
  std::uint16_t samples;
  std::uint8_t frequency;
  std::uint8_t mode;
  std::array<std::uint8_t, 8> levels;
  std::uint8_t edge;
};

TEST_F(CliCapture, WritesTheDevicesSamplesWithTheSettingsInItsHeader) {
  // These are the levels the target shows at sample 300, so a CMP trigger on them is met and the
  // capture starts there.
  const Levels seen = LevelsOfTarget(300);
  const SoundCase cases[] = {
      {"defaults", {}, "COM1", 1024, 0, 0, {}, 0},
      {"cmp", {"--frequency", "20kHz", "--samples", "4096", "--levels", seen.letters}, "COM1",
       4096, 2, 0, seen.values, 0},
      {"edge", {"--port", "COM3", "--frequency", "200kHz", "--samples", "2048", "--trigger", "edge",
                "--edge-channel", "5", "--edge", "rising"},
       "COM3", 2048, 1, 1, {0, 0, 0, 0, 1, 0, 0, 0}, 4},
      {"manual", {"--frequency", "2kHz", "--samples", "32768", "--trigger", "manual", "-q"},
       "COM1", 32768, 3, 2, {}, 0},
  };
  for (const SoundCase& c : cases) {
    StartDevice();
    const Outcome outcome = Capture(c.options, OnPort(c.port));
    ASSERT_EQ(outcome.exitCode, 0) << c.name << ": " << outcome.err;
    EXPECT_EQ(outcome.out, "") << c.name;
    const Bytes file = FileBytes(output_);
    // The file is 13 header bytes, the samples and one check byte, which makes 1038 bytes for the
    // defaults.
    ASSERT_EQ(file.size(), 14u + c.samples) << c.name;
    const Bytes header(file.begin(), file.begin() + 13);
    // The count goes high byte first: 4096 is 0x10, 0x00.
    Bytes expected{static_cast<std::uint8_t>(c.samples >> 8), static_cast<std::uint8_t>(c.samples),
                   c.frequency, c.mode};
    expected.insert(expected.end(), c.levels.begin(), c.levels.end());
    expected.push_back(c.edge);
    EXPECT_EQ(header, expected) << c.name;
    Bytes samples;
    for (std::uint8_t b : device_->LastCaptureDeviceBytes()) samples.push_back(Stored(b));
    // The device's bytes, reordered by Stored, must match the file's samples one for one.
    EXPECT_EQ(Bytes(file.begin() + 13, file.end() - 1), samples) << c.name;
    // The reference CRC taken over the whole file, check byte included, is expected to come out 0.
    EXPECT_EQ(testing::ReferenceCrc8(file), 0) << c.name;
    // Identify, the packet, the requests for blocks 1 and on, checksum, quit.
    const std::size_t exchange = 1 + kAcquireCommandSize + (c.samples / kBlockSize - 1) + 2;
    const Bytes received = Received(exchange);
    ASSERT_EQ(received.size(), exchange) << c.name;
    EXPECT_EQ(received.back(), CmdQuit) << c.name;
    // The defaults case is also mode 0 but has all-low levels, so only the "cmp" case must start
    // at sample 300.
    if (c.mode == 0 && c.levels != std::array<std::uint8_t, 8>{}) {
      EXPECT_EQ(samples.front(), sim::TargetSample(300)) << "the capture starts at its trigger";
    }
    if (c.mode == 1) {
      // Channel 5 is stored in bit 0x80 >> 4 = 0x08.
      EXPECT_NE(samples.front() & 0x08, 0) << "channel 5 has just risen";
    }
    // Only the manual case passes -q, and with it nothing may reach standard error.
    if (!c.options.empty() && c.options.back() == "-q") {
      EXPECT_EQ(outcome.err, "");
    } else {
      EXPECT_NE(outcome.err.find("korvex-cli: capture: saved"), std::string::npos) << outcome.err;
    }
    // Removed so that the next case does not meet an existing file, which the program refuses with
    // status 2 unless --force is given.
    fs::remove(output_);
  }
}

struct FaultCase {
  sim::Fault fault;
  std::string text;   // the error as the window's box shows it, line breaks as spaces
  std::size_t received;  // bytes the device gets, the quit byte last; 0: the line is dead
};

TEST_F(CliCapture, EveryDeviceFaultEndsInItsErrorAndNoFile) {
  // Error texts can span lines; here they become one line, each break turned into a space, after
  // the program's prefix.
  const auto line = [](std::string_view text) {
    std::string s(text);
    for (char& c : s)
      if (c == '\n') c = ' ';
    return "korvex-cli: capture: " + s;
  };
  // For the received counts, 2 is identify and quit; 1 + packet + 1 adds the acquire packet; one
  // more is the checksum request.
  const FaultCase cases[] = {
      {sim::Fault::WrongIdentification, line(kIdentificationErrorText) + ",", 2},
      {sim::Fault::IdentificationCrLf, line(kIdentificationErrorText) + ",", 2},
      {sim::Fault::ShortIdentification, line(kNoAnswerErrorText) + ",", 2},
      {sim::Fault::Silence, line(kNoAnswerErrorText) + ",", 2},
      {sim::Fault::ShortBlock, line(kResponseErrorText) + ",", 1 + kAcquireCommandSize + 1},
      {sim::Fault::WrongCrc, line(kCrcMismatchErrorText) + "  CRC received: ", 1 + kAcquireCommandSize + 2},
      {sim::Fault::NoCrc, line(kCrcNotSentErrorText) + ",", 1 + kAcquireCommandSize + 2},
      {sim::Fault::HangUp, line(kResponseErrorText) + ",", 0},
  };
  for (const FaultCase& c : cases) {
    StartDevice(c.fault);
    const Outcome outcome = Capture({"-q"}, OnPort());
    EXPECT_EQ(outcome.exitCode, 1) << c.text;
    // rfind at position 0 returns 0 only when the error starts with the expected text.
    EXPECT_EQ(outcome.err.rfind(c.text, 0), 0u) << outcome.err;
    // After the device's own words, the port and the device it stands for.
    const std::string port = ", on COM1 (" + device_->DevicePath() + ")\n";
    EXPECT_TRUE(outcome.err.ends_with(port)) << outcome.err;
    // Exactly one newline, so the whole error, port included, is a single line.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_TRUE(FolderEmpty()) << c.text;
    if (c.received != 0) {
      const Bytes received = Received(c.received);
      ASSERT_EQ(received.size(), c.received) << c.text;
      EXPECT_EQ(received.back(), CmdQuit) << c.text;
    }
    if (c.fault == sim::Fault::WrongCrc) {
      // The counted CRC must equal the reference CRC of the device's own bytes, taken before
      // reordering.
      const std::string counted = "CRC counted: " + std::to_string(testing::ReferenceCrc8(device_->LastCaptureDeviceBytes()));
      EXPECT_NE(outcome.err.find(counted), std::string::npos) << outcome.err;
    }
  }
  // A port given by its path is named by it alone.
  StartDevice(sim::Fault::Silence);
  // Empty SpawnOptions set no KORVEX_ variable, so the path itself must be what gets opened.
  const Outcome byPath = Capture({"-q", "--port", device_->DevicePath()}, {});
  EXPECT_EQ(byPath.err, line(kNoAnswerErrorText) + ", on " + device_->DevicePath() + "\n");
}

TEST_F(CliCapture, APortThatCannotBeOpenedIsNamedWithTheSystemsReason) {
  StartDevice();
  const std::string nothing = (dir_ / "nothing").string();
  const std::string plain = (dir_ / "plain").string();
  { std::ofstream(plain) << "not a terminal"; }
  // Held by someone else: the window's own port class has it open.
  SerialPort holder;
  // SerialPort keeps the device open, so the program's own open is expected to fail as busy in the
  // fourth case.
  ASSERT_TRUE(holder.OpenDevice(device_->DevicePath()));
  struct Case {
    std::vector<std::string> options;
    testing::SpawnOptions environment;
    std::string message;
  };
  // Each message carries the system's error text: a missing path, a plain file set up as a
  // terminal, and a busy device. COM2 is also shown upper-cased though it was given as com2.
  const Case cases[] = {
      {{}, {{"KORVEX_COM1=" + nothing}}, "cannot open COM1 (" + nothing + "): No such file or directory"},
      {{"--port", "com2"}, {{"KORVEX_COM2=" + plain}}, "cannot open COM2 (" + plain + "): Inappropriate ioctl for device"},
      {{"--port", nothing}, {}, "cannot open " + nothing + ": No such file or directory"},
      {{"--port", device_->DevicePath()}, {}, "cannot open " + device_->DevicePath() + ": Device or resource busy"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Capture(c.options, c.environment);
    EXPECT_EQ(outcome.exitCode, 1) << c.message;
    EXPECT_EQ(outcome.err, "korvex-cli: capture: " + c.message + "\n");
  }
  // Opening the plain file as a port must not change it.
  EXPECT_EQ(testing::Contents(plain), "not a terminal");
  // Once that file is gone the folder must be empty, so no output file was begun.
  fs::remove(plain);
  EXPECT_TRUE(FolderEmpty());
}

TEST_F(CliCapture, ADevicePathAndValuesInAnyCase) {
  StartDevice();
  // KORVEX_COM1 points nowhere, so success shows that --port with a path takes precedence over the
  // COM1 default.
  const Outcome outcome =
      Capture({"--port", device_->DevicePath(), "--frequency", "200KHZ", "--trigger", "EDGE",
               "--edge", "Rising", "--edge-channel", "2", "--samples", "2048", "-q"},
              {{"KORVEX_COM1=" + (dir_ / "nothing").string()}});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const Bytes file = FileBytes(output_);
  ASSERT_EQ(file.size(), 14u + 2048);
  // 0x0800 is 2048, frequency 1 is 200 kHz and mode 1 is edge. The level 1 at index 1 and the edge
  // byte 1 mean channel 2 rising.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 13),
            (Bytes{0x08, 0x00, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(CliCapture, ATimeoutStopsADeviceThatNeverTriggers) {
  // The device never triggers, so only --timeout can end the run, after 0.4 s.
  StartDevice(sim::Fault::NeverTrigger);
  const Outcome outcome = Capture({"--timeout", "0.4"}, OnPort());
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.err.find("waiting for the trigger"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("korvex-cli: capture: no complete capture within 0.4 s (--timeout)"),
            std::string::npos)
      << outcome.err;
  EXPECT_TRUE(FolderEmpty());
  // Identify, packet and quit, with no checksum request since no capture came.
  const Bytes received = Received(1 + kAcquireCommandSize + 1);
  EXPECT_EQ(received.size(), 1 + kAcquireCommandSize + 1);
  EXPECT_EQ(received.back(), CmdQuit);
}

TEST_F(CliCapture, SigintAndSigtermStopCleanly) {
  for (const int signalNumber : {SIGINT, SIGTERM}) {
    StartDevice(sim::Fault::NeverTrigger);
    testing::Process process = testing::Spawn({"capture", "-o", output_, "-q"}, OnPort());
    // Once the acquire packet is in, the device is armed and the command waits.
    ASSERT_TRUE(device_->WaitForReceived(1 + kAcquireCommandSize, 5s));
    ::kill(process.pid, signalNumber);
    const std::string err = testing::ReadAll(process.err.Get());
    // The shell's status for a process that such a signal ended: 128 + its number.
    EXPECT_EQ(testing::Wait(process.pid), signalNumber == SIGINT ? 130 : 143);
    EXPECT_EQ(err, std::string("korvex-cli: capture: stopped by ") +
                       (signalNumber == SIGINT ? "SIGINT" : "SIGTERM") + "; nothing saved\n");
    EXPECT_TRUE(FolderEmpty());
    // Even when a signal stops it, the program still sends the quit byte after the packet.
    const Bytes received = Received(1 + kAcquireCommandSize + 1);
    ASSERT_EQ(received.size(), 1 + kAcquireCommandSize + 1);
    EXPECT_EQ(received.back(), CmdQuit);
  }
}

TEST_F(CliCapture, AnExistingFileIsKeptUnlessForced) {
  StartDevice();
  { std::ofstream(output_) << "keep"; }
  const Outcome refused = Capture({}, OnPort());
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, "korvex-cli: capture: " + output_ + " exists (use --force to replace it; see korvex-cli capture --help)\n");
  EXPECT_EQ(FileBytes(output_), (Bytes{'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(device_->ReceivedBytes().empty()) << "refused before the port was touched";

  const Outcome forced = Capture({"--force", "-q"}, OnPort());
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  // --force replaced the 4-byte file with a default capture of 1038 bytes.
  EXPECT_EQ(FileBytes(output_).size(), 14u + 1024);
}

}  // namespace
}  // namespace kvx
