/*
 * Checks how port names map to devices and how SerialPort drives a real terminal. DeviceForPort
 * gets fake environment and Korvex Pico lookups, so those cases need no hardware. The
 * PseudoTerminal fixture opens a pseudo-terminal pair, points KORVEX_COM1 at its slave end and
 * plays the far side of the line through the master. Reads and status are polled against deadlines
 * because the terminal hands bytes on asynchronously. RequestBootLoader is checked through the
 * settings the master reports for its terminal.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <numeric>
#include <thread>
#include <vector>

namespace kvx {
namespace {

using namespace std::chrono_literals;

// Builds an environment lookup from a fixed map, and names missing from the map read as unset. The
// map is moved into the lambda, so the lookup outlives the caller's copy.
EnvironmentLookup FakeEnvironment(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

// The returned lookup gives back the same list, in the given order, on every call.
PicoLookup FakePicos(std::vector<KorvexPico> picos) {
  return [picos = std::move(picos)] { return picos; };
}

TEST(DeviceForPort, MapsTheFourPortsAndNothingElse) {
  // KORVEX_COM3 is set but empty, yet COM3 is expected on its standard device, so an empty value
  // counts as unset. KORVEX_COM5 is set, but COM5 still maps to nothing because only COM1 to COM4
  // exist.
  const EnvironmentLookup environment =
      FakeEnvironment({{"KORVEX_COM2", "/tmp/analyser"}, {"KORVEX_COM3", ""},
                       {"KORVEX_COM5", "/dev/ttyUSB0"}});
  const PicoLookup none = FakePicos({});
  // Names must match exactly: lower case, a trailing space, an empty string or a device path all
  // give nullopt.
  const std::pair<const char*, std::optional<PortDevice>> cases[] = {
      {"COM1", PortDevice{"/dev/ttyS0", PortRule::Standard, {}}},
      {"COM2", PortDevice{"/tmp/analyser", PortRule::Environment, {}}},
      {"COM3", PortDevice{"/dev/ttyS2", PortRule::Standard, {}}},
      {"COM4", PortDevice{"/dev/ttyS3", PortRule::Standard, {}}},
      {"COM5", std::nullopt},
      {"COM0", std::nullopt},
      {"com1", std::nullopt},
      {"COM1 ", std::nullopt},
      {"", std::nullopt},
      {"/dev/ttyS0", std::nullopt},
  };
  for (const auto& [name, device] : cases)
    EXPECT_EQ(DeviceForPort(name, environment, none), device) << name;
  // Null lookups are accepted and leave each port on its standard device, here /dev/ttyS1 for
  // COM2.
  EXPECT_EQ(DeviceForPort("COM2", nullptr, nullptr), (PortDevice{"/dev/ttyS1", PortRule::Standard, {}}));
}

// COM1 is the first Korvex Pico the lookup gives, unless KORVEX_COM1 names a device; the other
// names never look at USB.
TEST(DeviceForPort, Com1IsTheFirstKorvexPicoUnlessKorvexCom1IsSet) {
  // The list is not in device-name order, and COM1 takes the first entry as given, ttyACM3.
  const std::vector<KorvexPico> two = {{"/dev/ttyACM3", "0123ABCD"}, {"/dev/ttyACM0", "E661"}};
  int lookups = 0;
  const PicoLookup picos = [&] {
    ++lookups;
    return two;
  };
  const EnvironmentLookup unset = FakeEnvironment({{"KORVEX_COM1", ""}});
  // An empty KORVEX_COM1 falls through to the Pico lookup.
  EXPECT_EQ(DeviceForPort("COM1", unset, picos),
            (PortDevice{"/dev/ttyACM3", PortRule::KorvexPico, "0123ABCD"}));
  // With no Picos, COM1 falls back to its standard device.
  EXPECT_EQ(DeviceForPort("COM1", unset, FakePicos({})),
            (PortDevice{"/dev/ttyS0", PortRule::Standard, {}}));
  // The count restarts here so the final check covers only calls that must not reach the Pico
  // lookup.
  lookups = 0;
  // A set KORVEX_COM1 wins, and the Pico lookup is not consulted.
  EXPECT_EQ(DeviceForPort("COM1", FakeEnvironment({{"KORVEX_COM1", "/dev/ttyUSB0"}}), picos),
            (PortDevice{"/dev/ttyUSB0", PortRule::Environment, {}}));
  for (const char* name : {"COM2", "COM3", "COM4"})
    EXPECT_EQ(DeviceForPort(name, unset, picos)->Rule, PortRule::Standard) << name;
  // Neither the set KORVEX_COM1 nor COM2 to COM4 called the Pico lookup.
  EXPECT_EQ(lookups, 0);
}

// A bare pseudo-terminal: the test writes and reads the master, the port opens the slave as COM1.
class PseudoTerminal : public ::testing::Test {
 protected:
  // posix_openpt, grantpt and unlockpt must run in this order before the slave can be opened. The
  // slave's path reaches the port through Environment.
  void SetUp() override {
    master_.Reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(master_.Valid());
    ASSERT_EQ(::grantpt(master_.Get()), 0);
    ASSERT_EQ(::unlockpt(master_.Get()), 0);
    std::array<char, 128> name{};
    ASSERT_EQ(::ptsname_r(master_.Get(), name.data(), name.size()), 0);
    path_ = name.data();
    // A non-blocking master keeps MasterRead's read from stalling. MasterWrite fails its assertion
    // instead of waiting when the terminal is full.
    ASSERT_EQ(::fcntl(master_.Get(), F_SETFL, O_NONBLOCK), 0);
  }

  EnvironmentLookup Environment() const { return FakeEnvironment({{"KORVEX_COM1", path_}}); }

  void MasterWrite(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(master_.Get(), bytes.data() + done, bytes.size() - done);
      // Writes may be partial, so the loop resumes after the bytes already taken. A failed or zero
      // write ends the test.
      ASSERT_GT(n, 0);
      done += static_cast<std::size_t>(n);
    }
  }

  // Collects up to count bytes, polling 50 ms at a time, and returns whatever arrived by the
  // deadline, which may be fewer than count.
  std::vector<std::uint8_t> MasterRead(std::size_t count,
                                       std::chrono::milliseconds patience = 2000ms) {
    std::vector<std::uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd fd{master_.Get(), POLLIN, 0};
      if (::poll(&fd, 1, 50) <= 0) continue;
      std::array<std::uint8_t, 512> chunk{};
      const ssize_t n = ::read(master_.Get(), chunk.data(), chunk.size());
      if (n > 0) bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    return bytes;
  }

  // The terminal hands bytes on asynchronously; wait until the driver counts them all.
  static bool WaitForQueued(SerialPort& port, std::uint32_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline) {
      // Polls every millisecond for up to 2 s and returns false if fewer than count bytes were
      // queued by then.
      if (port.QueryStatus().Queued >= count) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  // The master stays open for the whole test so the slave remains usable.
  UniqueFd master_;
  std::string path_;
};

std::vector<std::uint8_t> AllByteValues() {
  std::vector<std::uint8_t> bytes(256);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

TEST_F(PseudoTerminal, OpenSetsARawLineAt38400WithoutFlowControl) {
  SerialPort port(Environment());
  // The port opens the slave through KORVEX_COM1, and the checks below read its settings back from
  // the same descriptor.
  ASSERT_TRUE(port.Open("COM1"));
  EXPECT_TRUE(port.IsOpen());
  termios tio{};
  ASSERT_EQ(::tcgetattr(port.NativeHandle(), &tio), 0);
  EXPECT_EQ(::cfgetispeed(&tio), B38400);
  EXPECT_EQ(::cfgetospeed(&tio), B38400);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
  // None of these input flags may be set, because each would translate, drop or mark some byte
  // values or react to start/stop characters.
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | INPCK | PARMRK | ISTRIP | INLCR | IGNCR |
                           ICRNL | BRKINT | IGNBRK),
            0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  EXPECT_EQ(tio.c_lflag & (ECHO | ECHONL | ICANON | ISIG | IEXTEN), 0u);
  // VMIN and VTIME of zero make a read return at once with whatever is queued.
  EXPECT_EQ(tio.c_cc[VMIN], 0);
  EXPECT_EQ(tio.c_cc[VTIME], 0);
  const int flags = ::fcntl(port.NativeHandle(), F_GETFL);
  EXPECT_NE(flags & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(port.NativeHandle(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(PseudoTerminal, ASecondOpenerIsRefusedUntilThePortIsClosed) {
  SerialPort first(Environment());
  SerialPort second(Environment());
  ASSERT_TRUE(first.Open("COM1"));
  // The first opener marks the terminal exclusive, so the second open fails and leaves its port
  // closed.
  EXPECT_FALSE(second.Open("COM1"));
  EXPECT_FALSE(second.IsOpen());

  // The terminal is exclusive while open, and no longer once closed, even though another
  // descriptor (here the test's own) keeps it alive.
  UniqueFd other(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));  // the superuser passes
  ASSERT_TRUE(other.Valid());
  int exclusive = 0;
  ASSERT_EQ(::ioctl(other.Get(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  first.Close();
  EXPECT_FALSE(first.IsOpen());
  ASSERT_EQ(::ioctl(other.Get(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0);
  // Once the first port has closed, the exclusive mark is gone and the second port can open.
  EXPECT_TRUE(second.Open("COM1"));
  second.Close();

  // A terminal another program has marked exclusive is refused as well, the superuser included.
  ASSERT_EQ(::ioctl(other.Get(), TIOCEXCL), 0);
  // The mark here comes from the test's own descriptor, not from any SerialPort, and the open must
  // still fail.
  EXPECT_FALSE(second.Open("COM1"));
  ASSERT_EQ(::ioctl(other.Get(), TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);  // and its mark stays
}

TEST_F(PseudoTerminal, EveryByteValuePassesUnchangedBothWays) {
  SerialPort port(Environment());
  ASSERT_TRUE(port.Open("COM1"));
  const std::vector<std::uint8_t> all = AllByteValues();

  MasterWrite(all);
  // Read is called only once the driver reports all 256 bytes queued, because Read never waits.
  ASSERT_TRUE(WaitForQueued(port, 256));
  std::vector<std::uint8_t> received(256);
  EXPECT_EQ(port.Read(received), 256u);
  EXPECT_EQ(received, all);

  port.Write(all);
  // Every byte the port writes must reach the master unchanged, which needs OPOST off.
  EXPECT_EQ(MasterRead(256), all);
}

TEST_F(PseudoTerminal, AReadTakesAtMostWhatItAsksForAndNeverWaits) {
  SerialPort port(Environment());
  ASSERT_TRUE(port.Open("COM1"));
  std::array<std::uint8_t, 1024> buffer{};
  EXPECT_EQ(port.Read(buffer), 0u);  // nothing queued: returns at once with nothing

  std::vector<std::uint8_t> bytes(1500);
  // The pattern repeats every 251 bytes. Since 1024 mod 251 is 20, a second read starting at the
  // wrong offset would fail the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  MasterWrite(bytes);
  ASSERT_TRUE(WaitForQueued(port, 1500));
  // A 1024-byte buffer takes exactly 1024 of the 1500 queued bytes, and the other 476 stay queued.
  ASSERT_EQ(port.Read(buffer), 1024u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), bytes.begin()));
  const LinkStatus status = port.QueryStatus();
  EXPECT_EQ(status.Queued, 476u);
  EXPECT_FALSE(status.LineError);  // a pseudo-terminal keeps no error counters
  EXPECT_EQ(port.Read(buffer), 476u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 476, bytes.begin() + 1024));
}

TEST_F(PseudoTerminal, PurgeEmptiesTheReceiveQueue) {
  SerialPort port(Environment());
  ASSERT_TRUE(port.Open("COM1"));
  MasterWrite({1, 2, 3, 4, 5});
  ASSERT_TRUE(WaitForQueued(port, 5));
  // Purge drops the five queued bytes without reading them.
  port.Purge();
  EXPECT_EQ(port.QueryStatus().Queued, 0u);
}

TEST_F(PseudoTerminal, AClosedPortDoesNothing) {
  SerialPort port(Environment());
  ASSERT_TRUE(port.Open("COM1"));
  port.Close();
  // A second Close on a closed port is expected to do nothing.
  port.Close();
  MasterWrite({7, 7});
  std::array<std::uint8_t, 4> buffer{};
  port.Purge();
  port.Write(buffer);
  // A closed port reports the default status and reads nothing, though the master wrote two bytes.
  // Its Write sends nothing, so the master receives no byte within 100 ms.
  EXPECT_EQ(port.QueryStatus(), LinkStatus{});
  EXPECT_EQ(port.Read(buffer), 0u);
  EXPECT_TRUE(MasterRead(1, 100ms).empty());
}

// The window's GO opens its port by name through the same mapping.
TEST_F(PseudoTerminal, Com1OpensTheKorvexPicoUnlessKorvexCom1NamesAnotherDevice) {
  const PicoLookup pico = FakePicos({{path_, "E6614C311B4A2A35"}});
  // No KORVEX_COM1 is set, so COM1 resolves to the single Pico, whose path is the slave.
  SerialPort port(FakeEnvironment({}), pico);
  ASSERT_TRUE(port.Open("COM1"));
  std::array<char, 128> opened{};
  // ttyname_r confirms that the opened descriptor is the slave itself.
  ASSERT_EQ(::ttyname_r(port.NativeHandle(), opened.data(), opened.size()), 0);
  EXPECT_EQ(opened.data(), path_);
  port.Close();

  // KORVEX_COM1 overrides the Pico even when it names a missing device. The open fails, and
  // OpenError keeps ENOENT.
  SerialPort named(FakeEnvironment({{"KORVEX_COM1", "/nonexistent/ttyS9"}}), pico);
  EXPECT_FALSE(named.Open("COM1"));
  EXPECT_EQ(named.OpenError(), ENOENT);
}

// The request to restart into the boot loader, as the terminal sees it: 1200 bit/s, hang-up on
// close (which drops DTR on a real line), and closed again. A port held by a capture is left as
// it is.
TEST_F(PseudoTerminal, TheBootLoaderRequestClosesTheLineAt1200BitPerSecond) {
  termios tio{};
  ASSERT_EQ(::tcgetattr(master_.Get(), &tio), 0);
  ::cfsetispeed(&tio, B38400);
  ::cfsetospeed(&tio, B38400);
  // The master starts at 38400 without HUPCL, so the later checks pass only if RequestBootLoader
  // changed both.
  tio.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  ASSERT_EQ(::tcsetattr(master_.Get(), TCSANOW, &tio), 0);

  SerialPort capture(Environment());
  ASSERT_TRUE(capture.Open("COM1"));
  // While a capture holds the port, the request returns EBUSY and leaves the speed as it was.
  EXPECT_EQ(RequestBootLoader(path_), EBUSY);
  ASSERT_EQ(::tcgetattr(master_.Get(), &tio), 0);
  EXPECT_EQ(::cfgetospeed(&tio), B38400);
  capture.Close();

  // With the port free, the request succeeds and leaves the terminal at 1200 bit/s with HUPCL set.
  EXPECT_EQ(RequestBootLoader(path_), 0);
  ASSERT_EQ(::tcgetattr(master_.Get(), &tio), 0);  // a master reports its terminal's settings
  EXPECT_EQ(::cfgetospeed(&tio), B1200);
  EXPECT_EQ(::cfgetispeed(&tio), B1200);
  EXPECT_NE(tio.c_cflag & HUPCL, 0u);
  // A zero-timeout poll with no events requested still reports POLLHUP, which shows the request
  // closed the slave again.
  pollfd master{master_.Get(), 0, 0};
  ASSERT_EQ(::poll(&master, 1, 0), 1);
  EXPECT_NE(master.revents & POLLHUP, 0);  // no one holds the terminal open

  // A missing device gives ENOENT.
  EXPECT_EQ(RequestBootLoader("/nonexistent/ttyACM9"), ENOENT);
}

TEST(SerialPortFailures, NamesAndFilesThatAreNoSerialPort) {
  char file[] = "/tmp/korvex-port-XXXXXX";
  // This regular file exists, so its open fails because it is not a terminal rather than because
  // the path is missing.
  const UniqueFd regular(::mkstemp(file));
  ASSERT_TRUE(regular.Valid());
  SerialPort port(FakeEnvironment({{"KORVEX_COM1", "/nonexistent/ttyS9"}, {"KORVEX_COM2", file}}));
  EXPECT_FALSE(port.Open("COM1"));  // missing device
  EXPECT_FALSE(port.Open("COM2"));  // a regular file
  // COM7 lies outside COM1 to COM4, so it maps to no device at all.
  EXPECT_FALSE(port.Open("COM7"));  // maps to nothing
  EXPECT_FALSE(port.IsOpen());
  ::unlink(file);
}

}  // namespace
}  // namespace kvx
