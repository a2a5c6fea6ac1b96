// korvex-cli with Korvex Picos on USB, and without: the real program in a mount namespace of
// this test's own, where a made-up sysfs is mounted on /sys and /dev holds only what the test
// gives it (a Pico's terminal is a pseudo-terminal), so that the program finds what the kernel
// would show it. The machine's own /sys and /dev are never touched. The udev rule is run by
// udevadm against the same made-up devices.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_process.h"
#include "cli/installed_firmware.h"
#include "platform/serial_port.h"
#include "sim/simulated_device.h"
#include "support/fake_sysfs.h"
#include "support/unprivileged.h"

namespace kvx::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const FakeUsbSerial kPico{"ttyACM0", "Korvex Pico", "E6614C311B4A2A35", 2};
const FakeUsbSerial kSecondPico{"ttyACM1", "Korvex Pico", "0123456789ABCDEF", 3};

// A pseudo-terminal standing for a Pico's serial port; the test holds its master side.
class Terminal {
 public:
  Terminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)) {
    std::array<char, 128> name{};
    if (master_ && ::grantpt(master_.Get()) == 0 && ::unlockpt(master_.Get()) == 0 &&
        ::ptsname_r(master_.Get(), name.data(), name.size()) == 0)
      path_ = name.data();
    termios tio{};
    ::tcgetattr(master_.Get(), &tio);
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    tio.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    ::tcsetattr(master_.Get(), TCSANOW, &tio);
  }
  const std::string& Path() const { return path_; }

 private:
  UniqueFd master_;
  std::string path_;
};

// Mounts a tmpfs at `at` in this namespace, or says why it cannot.
std::optional<std::string> MountTmpfs(const fs::path& at) {
  if (::mount("korvex-test", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0)
    return "cannot mount a tmpfs on " + at.string() + ": " + std::strerror(errno);
  return std::nullopt;
}

class MadeUpMachine : public InstalledFirmware {
 protected:
  void SetUp() override {
    InstalledFirmware::SetUp();
    if (std::optional<std::string> why = EnterOwnMountNamespace()) GTEST_SKIP() << *why;
    std::string pattern = (fs::temp_directory_path() / "korvex-host-dev-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    hostDev_ = pattern;
    if (std::optional<std::string> why = Cover("/sys")) GTEST_SKIP() << *why;
    sysfs_.emplace("/sys");
    // /dev with only the nodes a program needs and those the test adds; the machine's own stay
    // reachable through links to a view of them kept elsewhere.
    ASSERT_EQ(::mount("/dev", hostDev_.c_str(), nullptr, MS_BIND | MS_REC, nullptr), 0)
        << std::strerror(errno);
    covered_.push_back(hostDev_);
    ASSERT_EQ(Cover("/dev"), std::nullopt);
    for (const char* node : {"null", "zero", "full", "random", "urandom", "tty", "ptmx", "pts",
                             "shm", "fd", "stdin", "stdout", "stderr"})
      fs::create_symlink(hostDev_ / node, fs::path("/dev") / node);
  }
  void TearDown() override {
    // Undone before any folder is removed, so that a removal can never reach into the machine's
    // /dev; the view of it is only ever removed as an empty folder.
    for (auto at = covered_.rbegin(); at != covered_.rend(); ++at) ::umount2(at->c_str(), MNT_DETACH);
    if (!hostDev_.empty()) fs::remove(hostDev_);
    InstalledFirmware::TearDown();
  }

  std::optional<std::string> Cover(const fs::path& at) {
    std::optional<std::string> why = MountTmpfs(at);
    if (!why) covered_.push_back(at);
    return why;
  }
  void PlugIn(const FakeUsbSerial& device, const std::string& terminal) {
    sysfs_->AddUsbSerial(device);
    fs::create_symlink(terminal, fs::path("/dev") / device.Tty);
  }
  Outcome Cli(const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment) const {
    return RunProgram(arguments, {environment, Program().string()});
  }

  fs::path hostDev_;
  std::vector<fs::path> covered_;  // in the order mounted
  std::optional<FakeSysfs> sysfs_;
};

std::string PortsText(const std::string& com1, const std::string& picos,
                      const std::string& devices) {
  return "Ports:\n" + com1 +
         "  COM2  /dev/ttyS1  (KORVEX_COM2 not set)  (no such device)\n"
         "  COM3  /dev/ttyS2  (KORVEX_COM3 not set)  (no such device)\n"
         "  COM4  /dev/ttyS3  (KORVEX_COM4 not set)  (no such device)\n"
         "\nKorvex Picos on USB:\n" +
         picos + "\nSerial devices:\n" + devices;
}

TEST_F(MadeUpMachine, PortsSaysWhichRuleGaveEachComName) {
  const Terminal first, second;
  const std::vector<std::string> unset{"KORVEX_COM1="};
  Outcome ports = Cli({"ports"}, unset);
  EXPECT_EQ(ports.exitCode, 0) << ports.err;
  EXPECT_EQ(ports.out,
            PortsText("  COM1  /dev/ttyS0  (KORVEX_COM1 not set, no Korvex Pico on USB)  (no such "
                      "device)\n",
                      "  none found\n", "  none found\n"));

  PlugIn(kPico, first.Path());
  const std::string onePico = "  /dev/ttyACM0  serial number E6614C311B4A2A35\n";
  ports = Cli({"ports"}, unset);
  EXPECT_EQ(ports.out, PortsText("  COM1  /dev/ttyACM0  (the first Korvex Pico on USB, serial "
                                 "number E6614C311B4A2A35)\n",
                                 onePico, "  /dev/ttyACM0\n"));
  ports = Cli({"ports"}, {"KORVEX_COM1=/dev/ttyUSB0"});
  EXPECT_EQ(ports.out, PortsText("  COM1  /dev/ttyUSB0  (KORVEX_COM1)  (no such device)\n", onePico,
                                 "  /dev/ttyACM0\n"));

  // The first by serial number, whichever was plugged in first.
  PlugIn(kSecondPico, second.Path());
  ports = Cli({"ports"}, unset);
  EXPECT_EQ(ports.out, PortsText("  COM1  /dev/ttyACM1  (the first Korvex Pico on USB, serial "
                                 "number 0123456789ABCDEF)\n",
                                 "  /dev/ttyACM1  serial number 0123456789ABCDEF\n" + onePico,
                                 "  /dev/ttyACM0\n  /dev/ttyACM1\n"));
}

// A capture takes COM1 by default, as GO does: the Korvex Pico, unless KORVEX_COM1 names a
// device.
TEST_F(MadeUpMachine, CaptureOnCom1ReachesTheKorvexPico) {
  sim::SimulatedDevice device(sim::SimulatorOptions{false, sim::Fault::None});
  PlugIn(kPico, device.DevicePath());
  const fs::path output = prefix_ / "run.kvx";
  const Outcome captured = Cli({"capture", "-q", "-o", output.string()}, {"KORVEX_COM1="});
  EXPECT_EQ(captured.exitCode, 0) << captured.err;
  EXPECT_EQ(device.CapturesTaken(), 1);
  EXPECT_EQ(fs::file_size(output), 14u + 1024u);

  const Outcome named = Cli({"capture", "-q", "-o", (prefix_ / "other.kvx").string()},
                            {"KORVEX_COM1=/dev/ttyUSB0"});
  EXPECT_EQ(named.exitCode, 1);
  EXPECT_EQ(named.err,
            "korvex-cli: capture: cannot open COM1 (/dev/ttyUSB0): No such file or directory\n");
  EXPECT_EQ(device.CapturesTaken(), 1);
}

// udevadm runs the rule as installed under /usr/local, with the system's own rules, against the
// made-up devices: a Korvex Pico's terminal is tagged for the seat in time for 73-seat-late.rules
// to grant it, and left alone by ModemManager; another board's is not. Its database and links go
// to a /run and /dev of this namespace.
TEST_F(MadeUpMachine, TheUdevRuleOpensOnlyAKorvexPicosTerminalToTheSeat) {
  if (!OnPath("udevadm")) GTEST_SKIP() << "udevadm is not installed (scripts/setup test installs udev)";
  ASSERT_EQ(Cover("/run"), std::nullopt);
  ASSERT_EQ(Cover("/usr/local"), std::nullopt);
  const fs::path rules = "/usr/local/lib/udev/rules.d";
  fs::create_directories(rules);
  const fs::path rule = rules / fs::path(KORVEX_UDEV_RULE).filename();
  fs::copy_file(KORVEX_UDEV_RULE, rule);
  sysfs_->AddUsbSerial(kPico);
  sysfs_->AddUsbSerial({"ttyACM1", "Pico", "E660583883265F2C", 3, "Raspberry Pi"});
  sysfs_->AddUart("ttyS0");

  const std::pair<const char*, bool> terminals[] = {
      {"ttyACM0", true}, {"ttyACM1", false}, {"ttyS0", false}};
  for (const auto& [tty, pico] : terminals) {
    const Outcome test = RunProgram({"test", "--action=add", std::string("/sys/class/tty/") + tty},
                                    {{"SYSTEMD_DEVICE_VERIFY_SYSFS=0"}, "udevadm"});
    const std::string said = test.out + test.err;
    ASSERT_EQ(test.exitCode, 0) << tty << ": " << said;
    EXPECT_NE(said.find("Reading rules file: " + rule.string() + "\n"), std::string::npos) << said;
    // udevadm names a rule it finds fault with by its file and line.
    EXPECT_EQ(said.find(rule.string() + ":"), std::string::npos) << said;
    EXPECT_EQ(said.find("\nTAGS=") != std::string::npos &&
                  said.find(":uaccess:", said.find("\nTAGS=")) != std::string::npos,
              pico)
        << tty << ": " << said;
    EXPECT_EQ(said.find("\nrun: 'uaccess'\n") != std::string::npos, pico) << tty << ": " << said;
    EXPECT_EQ(said.find("\nID_MM_DEVICE_IGNORE=1\n") != std::string::npos, pico) << tty;
  }

  // Newer udev checks a rule file on its own; the udev of Debian 12 has no "verify" yet.
  if (RunProgram({"verify", "--help"}, {{}, "udevadm"}).exitCode == 0) {
    const Outcome verified = RunProgram({"verify", KORVEX_UDEV_RULE}, {{}, "udevadm"});
    EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
  } else {
    std::cout << "udevadm has no verify here; the rule was checked by udevadm test alone\n";
  }
}

}  // namespace
}  // namespace kvx::testing
