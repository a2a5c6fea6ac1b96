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

constexpr char kPicoInfo[] = "UF2 Bootloader v3.0\nModel: Raspberry Pi RP2\nBoard-ID: RPI-RP2\n";
const FakeUsbSerial kPico{"ttyACM0", "Korvex Pico", "E6614C311B4A2A35", 2};
const FakeUsbSerial kSecondPico{"ttyACM1", "Korvex Pico", "0123456789ABCDEF", 3};

// A pseudo-terminal standing for a Pico's serial port; the test holds its master side, which
// reports the terminal's settings and whether anyone holds the terminal open.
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
  termios Settings() const {
    termios tio{};
    ::tcgetattr(master_.Get(), &tio);
    return tio;
  }
  bool Closed() const {
    pollfd master{master_.Get(), 0, 0};
    return ::poll(&master, 1, 0) == 1 && (master.revents & POLLHUP) != 0;
  }
  // Waits until the terminal was set to 1200 bit/s with hang-up on close and is closed again.
  bool AwaitTouch(std::chrono::milliseconds patience) const {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < deadline) {
      const termios tio = Settings();
      if (::cfgetospeed(&tio) == B1200 && (tio.c_cflag & HUPCL) != 0 && Closed()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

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
    Install(uf2_);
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
  void Unplug(const FakeUsbSerial& device) {
    sysfs_->Unplug(device);
    fs::remove(fs::path("/dev") / device.Tty);
  }
  // A file system mounted at PREFIX/NAME with INFO_UF2.TXT holding `info`.
  fs::path MountDrive(const std::string& name, const std::string& info) {
    const fs::path at = prefix_ / name;
    fs::create_directory(at);
    if (std::optional<std::string> why = MountSmallDisk(at, 1 << 20)) {
      ADD_FAILURE() << *why;
      return at;
    }
    covered_.push_back(at);
    WriteFile(at / "INFO_UF2.TXT", info);
    return at;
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

TEST_F(MadeUpMachine, InstallFindsTheMountedBootDriveAndOnlyOne) {
  MountDrive("FEATHERBOOT", "UF2 Bootloader v3.6.0\nBoard-ID: SAMD21G18A-Feather-v0\n");
  const fs::path drive = MountDrive("RPI-RP2", kPicoInfo);
  const Outcome installed = Run({"--install"});
  EXPECT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_EQ(ReadFile(drive / "korvex-pico.uf2"), uf2_);
  EXPECT_EQ(installed.err.rfind("Writing korvex-pico.uf2 onto the Pico's boot drive " +
                                    drive.string() + "\n",
                                0),
            0u)
      << installed.err;
  EXPECT_FALSE(fs::exists(prefix_ / "FEATHERBOOT" / "korvex-pico.uf2"));

  // A drive's folder is named after its label, which reaches the terminal only as text.
  const fs::path second = MountDrive("RPI-RP2 \x1b[2J", kPicoInfo);
  const Outcome refused = Run({"--install", "--force"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "korvex-cli: firmware: 2 Pico boot drives are mounted (" +
                             drive.string() + ", " + (prefix_ / "RPI-RP2 ?[2J").string() +
                             "): give the one to write to (korvex-cli firmware --install DRIVE)\n");
  EXPECT_FALSE(fs::exists(second / "korvex-pico.uf2"));
}

TEST_F(MadeUpMachine, WithoutADriveOrAKorvexPicoItSaysHowToHoldBootsel) {
  MountDrive("FEATHERBOOT", "UF2 Bootloader v3.6.0\nBoard-ID: SAMD21G18A-Feather-v0\n");
  const Terminal sdk;  // a Pico with other firmware: the same IDs, another product
  PlugIn({"ttyACM0", "Pico", "E660583883265F2C", 2, "Raspberry Pi"}, sdk.Path());
  const Outcome outcome = Run({"--install"});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(outcome.err,
            "korvex-cli: firmware: no Pico boot drive is mounted and no Korvex Pico is on USB: "
            "hold the Pico's BOOTSEL button while you plug it in, and run this again once its "
            "drive RPI-RP2 is mounted (or give the drive's folder)\n");
  const termios tio = sdk.Settings();
  EXPECT_EQ(::cfgetospeed(&tio), B38400);
}

// A Korvex Pico without its drive mounted: the touch restarts it, and the drive that appears
// gets the firmware.
TEST_F(MadeUpMachine, InstallRestartsAKorvexPicoIntoItsBootLoaderAndWaitsForItsDrive) {
  const Terminal pico;
  PlugIn(kPico, pico.Path());
  Process running = Start({"--install", "--timeout", "30"});
  if (!pico.AwaitTouch(20s)) {
    ::kill(running.pid, SIGKILL);
    Wait(running.pid);
    FAIL() << "no touch at 1200 bit/s seen";
  }
  // What the restart does: the serial port goes, the boot drive comes and is mounted.
  Unplug(kPico);
  const fs::path drive = MountDrive("RPI-RP2", kPicoInfo);
  const int status = Wait(running.pid);
  const std::string err = ReadAll(running.err.Get());
  EXPECT_EQ(status, 0) << err;
  EXPECT_EQ(ReadFile(drive / "korvex-pico.uf2"), uf2_);
  EXPECT_EQ(err.rfind("Restarting the Korvex Pico on /dev/ttyACM0 (serial number "
                      "E6614C311B4A2A35) into its USB boot loader; waiting up to 30 s for its "
                      "drive to be mounted\n"
                      "Writing korvex-pico.uf2 onto the Pico's boot drive " +
                          drive.string() + "\nDone.",
                      0),
            0u)
      << err;
}

TEST_F(MadeUpMachine, ARestartThatBringsNoDriveEndsInTimeWithWhatToDo) {
  const std::string pico = "the Korvex Pico on /dev/ttyACM0 (serial number E6614C311B4A2A35)";
  struct Case {
    const char* name;
    bool restarts;
    std::string error;
  };
  const Case cases[] = {
      {"stays", false,
       pico + " did not restart into its boot loader within 1 s: hold its BOOTSEL button while "
              "you plug it in again, and run this again"},
      {"goes", true,
       "the Pico restarted, but no boot drive was mounted within 1 s: if its drive RPI-RP2 is "
       "there unmounted, mount it and give its folder (korvex-cli firmware --install DRIVE)"},
  };
  for (const Case& c : cases) {
    const Terminal terminal;
    PlugIn(kPico, terminal.Path());
    Process running = Start({"--install", "--timeout", "1"});
    EXPECT_TRUE(terminal.AwaitTouch(20s)) << c.name;
    if (c.restarts) Unplug(kPico);
    EXPECT_EQ(Wait(running.pid), 1) << c.name;
    const std::string err = ReadAll(running.err.Get());
    EXPECT_NE(err.find("\nkorvex-cli: firmware: " + c.error + "\n"), std::string::npos)
        << c.name << ": " << err;
    if (!c.restarts) Unplug(kPico);
  }
}

// The error line when kPico cannot be asked to restart, after the line saying it is tried.
std::string CannotRestart(const std::string& reason) {
  return "\nkorvex-cli: firmware: cannot restart the Korvex Pico on /dev/ttyACM0 (serial number "
         "E6614C311B4A2A35) into its boot loader: " +
         reason + "\n";
}

// A Korvex Pico that a capture holds is not restarted under it. The capture is the window's own
// port, opened by name as GO opens it: COM1 is the Korvex Pico there too.
TEST_F(MadeUpMachine, AKorvexPicoInUseIsLeftAlone) {
  const Terminal terminal;
  PlugIn(kPico, terminal.Path());
  SerialPort capture([](const std::string&) -> std::optional<std::string> { return std::nullopt; });
  ASSERT_TRUE(capture.Open("COM1"));
  std::array<char, 128> opened{};
  ASSERT_EQ(::ttyname_r(capture.NativeHandle(), opened.data(), opened.size()), 0);
  EXPECT_EQ(fs::canonical(opened.data()), fs::canonical(terminal.Path()));
  const Outcome outcome = Run({"--install"});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.err.find(CannotRestart("Device or resource busy")), std::string::npos) << outcome.err;
  const termios tio = terminal.Settings();
  EXPECT_EQ(::cfgetospeed(&tio), B38400);
}

// Without access to the Pico's terminal (no udev rule, not in the dialout group), the touch
// fails with the system's reason. As a user without privileges, since root opens anything.
TEST_F(MadeUpMachine, AKorvexPicoOutOfReachIsNamedWithTheReason) {
  if (::geteuid() == 0 && !OnPath("setpriv")) GTEST_SKIP() << "setpriv is needed to give up root";
  const Terminal terminal;  // root's, as grantpt leaves it: mode 0620, group tty
  PlugIn(kPico, terminal.Path());
  const std::vector<std::string> all =
      AsUnprivileged(Program().string(), {"firmware", "--install", "--timeout", "1"});
  const Outcome outcome =
      RunProgram(std::vector<std::string>(all.begin() + 1, all.end()), {{}, all.front()});
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_NE(outcome.err.find(CannotRestart("Permission denied")), std::string::npos) << outcome.err;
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
