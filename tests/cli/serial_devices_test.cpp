// Finding serial devices in a made-up /dev and /sys/class/tty, and what --port values stand for.
#include "cli/serial_devices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace kvx::cli {
namespace {

namespace fs = std::filesystem;

class SerialDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvex-serial-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the buffer in place, so pattern then holds the folder it
    // made; a fatal failure here skips the test body.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(Dev() / "serial" / "by-id");
    fs::create_directories(root_ / "sys");
  }
  // Each test gets a fresh tree with empty dev/serial/by-id and sys folders, and the whole tree is
  // removed afterwards.
  void TearDown() override { fs::remove_all(root_); }

  fs::path Dev() const { return root_ / "dev"; }
  // Stands in for a device node with a one-byte regular file under dev.
  void Device(const std::string& name) const { std::ofstream(Dev() / name).put('\0'); }
  // Gives a port a UART type by writing the number and a newline to sys/<name>/type.
  void UartType(const std::string& name, int type) const {
    fs::create_directories(root_ / "sys" / name);
    std::ofstream(root_ / "sys" / name / "type") << type << '\n';
  }

  fs::path root_;
};

// The expected order is the by-id links sorted by name, then ttyS ports, then ttyUSB, then ttyACM,
// each in number order, so ttyS10 follows ttyS2. tty, tty0, tty12, ttyprintk, console and a bare
// ttyUSB are all left out, and so is ttyS1, whose type is 0.
TEST_F(SerialDevices, ByIdLinksThenPortsWithAUartThenAdaptersInNumberOrder) {
  for (const char* name : {"tty", "tty0", "tty12", "ttyS0", "ttyS1", "ttyS2", "ttyS10", "ttyUSB1",
                           "ttyUSB0", "ttyACM0", "ttyprintk", "console", "ttyUSB"})
    Device(name);
  UartType("ttyS0", 4);
  UartType("ttyS1", 0);  // the kernel's placeholder without hardware
  UartType("ttyS10", 4);
  // ttyS2 has no type to tell by: listed.
  fs::create_symlink("../../ttyUSB0", Dev() / "serial" / "by-id" / "usb-FTDI_FT232R_A50-if00-port0");
  fs::create_symlink("../../ttyACM0", Dev() / "serial" / "by-id" / "usb-Arduino_Uno_75-if00");

  // A by-id entry carries the device its link resolves to, and a plain entry leaves that second
  // field empty.
  const std::string dev = Dev().string();
  const std::vector<SerialDevice> expected = {
      {dev + "/serial/by-id/usb-Arduino_Uno_75-if00", dev + "/ttyACM0"},
      {dev + "/serial/by-id/usb-FTDI_FT232R_A50-if00-port0", dev + "/ttyUSB0"},
      {dev + "/ttyS0", ""},
      {dev + "/ttyS2", ""},
      {dev + "/ttyS10", ""},
      {dev + "/ttyUSB0", ""},
      {dev + "/ttyUSB1", ""},
      {dev + "/ttyACM0", ""},
  };
  EXPECT_EQ(FindSerialDevices(dev, (root_ / "sys").string()), expected);
}

// In the first call dev holds only the serial/by-id subfolders and sys is empty; in the second
// neither path exists; both give an empty list.
TEST_F(SerialDevices, NoneInAnEmptyOrMissingFolder) {
  EXPECT_TRUE(FindSerialDevices(Dev().string(), (root_ / "sys").string()).empty());
  EXPECT_TRUE(FindSerialDevices((root_ / "absent").string(), (root_ / "absent").string()).empty());
}

TEST(ResolvePort, ComNamesInAnyCaseOrADevicePath) {
  const std::map<std::string, std::string> variables{{"KORVEX_COM2", "/dev/ttyUSB3"},
                                                     {"KORVEX_COM3", ""}};
  // Stands in for the process environment: a name not in the map yields nullopt, and KORVEX_COM3
  // yields an empty string.
  const EnvironmentLookup environment = [&](const std::string& name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
  const PicoLookup picos = [] { return std::vector<KorvexPico>{{"/dev/ttyACM0", "E661"}}; };
  struct Case {
    const char* value;
    std::optional<PortTarget> expected;
  };
  // COM names match in any case and come back upper-cased. COM1 takes the Korvex Pico, COM2 takes
  // the variable, and COM3's empty variable falls back to /dev/ttyS2. Values shaped as paths,
  // absolute or ./, pass through as given. COM5, a bare device name and the empty string resolve
  // to nothing.
  const Case cases[] = {
      {"COM1", PortTarget{"COM1", "/dev/ttyACM0", PortRule::KorvexPico, "E661"}},
      {"com2", PortTarget{"COM2", "/dev/ttyUSB3", PortRule::Environment, {}}},
      // set but empty: as if unset
      {"Com3", PortTarget{"COM3", "/dev/ttyS2", PortRule::Standard, {}}},
      {"/dev/ttyACM0", PortTarget{"/dev/ttyACM0", "/dev/ttyACM0", PortRule::Standard, {}}},
      {"./analyser", PortTarget{"./analyser", "./analyser", PortRule::Standard, {}}},
      {"COM5", std::nullopt},
      {"ttyUSB0", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<PortTarget> port =
        ResolvePort(QString::fromLatin1(c.value), environment, picos);
    // A fatal assert ends the test on a mismatch, so the dereferences below never reach an empty
    // optional.
    ASSERT_EQ(port.has_value(), c.expected.has_value()) << c.value;
    if (!port) continue;
    EXPECT_EQ(port->Name, c.expected->Name) << c.value;
    EXPECT_EQ(port->Device, c.expected->Device) << c.value;
    EXPECT_EQ(port->Rule, c.expected->Rule) << c.value;
    EXPECT_EQ(port->SerialNumber, c.expected->SerialNumber) << c.value;
  }
}

}  // namespace
}  // namespace kvx::cli
