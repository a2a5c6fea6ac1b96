// Finding Korvex Picos in a made-up sysfs tree: only terminals whose USB device calls itself
// "Korvex Pico", in serial number order, the serial number made safe to print.
#include "platform/korvex_pico.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/fake_sysfs.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;

class FakeTree : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvex-sysfs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path root_;
};

TEST_F(FakeTree, OnlyKorvexPicosBySerialNumberWhateverTheirTerminalNames) {
  const testing::FakeSysfs sysfs(root_);
  // The Pico SDK's own USB serial port has the very same IDs, with another product string.
  sysfs.AddUsbSerial({"ttyACM0", "Pico", "E660583883265F2C", 1, "Raspberry Pi"});
  sysfs.AddUsbSerial({"ttyACM10", "Korvex Pico", "E6614C311B4A2A35", 2});
  sysfs.AddUsbSerial({"ttyACM2", "Korvex Pico", "0123456789ABCDEF", 3});
  sysfs.AddUsbSerial({"ttyUSB0", "Korvex Pico", "A50285BI", 4, "FTDI"});  // not a CDC ACM port
  sysfs.AddUsbSerial({"ttyACM3", "Korvex Pico2", "0000000000000000", 5});
  sysfs.AddUsbSerial({"ttyACM4", "Korvex Pico", "", 6});
  sysfs.AddUart("ttyS0");
  const std::vector<KorvexPico> expected = {
      {"/dev/ttyACM4", ""},
      {"/dev/ttyACM2", "0123456789ABCDEF"},
      {"/dev/ttyACM10", "E6614C311B4A2A35"},
  };
  EXPECT_EQ(FindKorvexPicos(root_.string()), expected);

  sysfs.Unplug({"ttyACM2", "Korvex Pico", "", 3});
  sysfs.Unplug({"ttyACM4", "Korvex Pico", "", 6});
  EXPECT_EQ(FindKorvexPicos(root_.string()),
            (std::vector<KorvexPico>{{"/dev/ttyACM10", "E6614C311B4A2A35"}}));
}

// What a device says about itself reaches a terminal only as printable characters.
TEST_F(FakeTree, AnUnprintableSerialNumberIsShownSafely) {
  const testing::FakeSysfs sysfs(root_);
  sysfs.AddUsbSerial({"ttyACM0", "Korvex Pico", "\x1b]0;owned\x07 E6\xc3\xa9", 1});
  EXPECT_EQ(FindKorvexPicos(root_.string()),
            (std::vector<KorvexPico>{{"/dev/ttyACM0", "?]0;owned??E6??"}}));
}

TEST_F(FakeTree, NoneWithoutTerminalsOrWithoutTheTree) {
  const testing::FakeSysfs sysfs(root_);
  EXPECT_TRUE(FindKorvexPicos(root_.string()).empty());
  EXPECT_TRUE(FindKorvexPicos((root_ / "absent").string()).empty());
}

}  // namespace
}  // namespace kvx
