// Knowing a Pico's boot drive by its INFO_UF2.TXT, and finding the mounted ones in a made-up
// mount table.
#include "cli/boot_drive.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kvx::cli {
namespace {

namespace fs = std::filesystem;

// What the RP2040's boot ROM shows.
constexpr char kPicoInfo[] = "UF2 Bootloader v3.0\nModel: Raspberry Pi RP2\nBoard-ID: RPI-RP2\n";

class BootDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvex-drives-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  // A folder with INFO_UF2.TXT holding `info`.
  std::string Drive(const std::string& name, const std::string& info) const {
    fs::create_directories(root_ / name);
    std::ofstream(root_ / name / "INFO_UF2.TXT", std::ios::binary) << info;
    return (root_ / name).string();
  }

  fs::path root_;
};

TEST_F(BootDrives, APicoIsKnownByTheBoardLineOfItsInfoFile) {
  struct Case {
    const char* name;
    std::string info;
    bool pico;
  };
  const Case cases[] = {
      {"rp2040", kPicoInfo, true},
      {"crlf", "UF2 Bootloader v3.0\r\nBoard-ID: RPI-RP2 \r\n", true},
      {"no-line-end", "Board-ID: RPI-RP2", true},
      {"rp2350", "UF2 Bootloader v1.0\nModel: Raspberry Pi RP2350\nBoard-ID: RP2350\n", false},
      {"other-board", "UF2 Bootloader v3.6.0\nModel: Adafruit Feather M0\nBoard-ID: SAMD21G18A\n",
       false},
      {"longer-id", "Board-ID: RPI-RP2-CLONE\n", false},
      {"mentioned", "Not a Board-ID: RPI-RP2\n", false},
      {"empty", "", false},
      {"far-down", std::string(8192, '\n') + "Board-ID: RPI-RP2\n", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPicoBootDrive(Drive(c.name, c.info)), c.pico) << c.name;

  EXPECT_FALSE(IsPicoBootDrive((root_ / "absent").string()));
  fs::create_directories(root_ / "folder" / "INFO_UF2.TXT");
  EXPECT_FALSE(IsPicoBootDrive((root_ / "folder").string()));
  // A pipe of that name is no file, and looking at it does not wait for a writer.
  fs::create_directories(root_ / "pipe");
  ASSERT_EQ(::mkfifo((root_ / "pipe" / "INFO_UF2.TXT").c_str(), 0600), 0);
  EXPECT_FALSE(IsPicoBootDrive((root_ / "pipe").string()));
}

TEST_F(BootDrives, FoundInTheMountTableOnceEachWithoutLookingIntoRemoteFileSystems) {
  const std::string first = Drive("RPI-RP2", kPicoInfo);
  const std::string spaced = Drive("my drive", kPicoInfo);
  const std::string remote = Drive("remote", kPicoInfo);
  const std::string user = Drive("sshfs", kPicoInfo);
  const std::string other = Drive("other", "Board-ID: SAMD21G18A\n");
  const std::string table = (root_ / "mounts").string();
  const std::string escaped = root_.string() + "/my\\040drive";  // as /proc/self/mounts has it
  struct Case {
    const char* name;
    std::string lines;
    std::vector<std::string> drives;
  };
  const Case cases[] = {
      {"not looked into",
       "/dev/sda1 / ext4 rw 0 0\n"
       "server:/export " + remote + " nfs4 rw 0 0\n"
       "me@host:/ " + user + " fuse.sshfs rw 0 0\n"
       "/dev/sdc1 " + other + " vfat rw 0 0\n"
       "/dev/sde1 " + (root_ / "gone").string() + " vfat rw 0 0\n",
       {}},
      {"a space in the path", "/dev/sdd1 " + escaped + " vfat rw 0 0\n", {spaced}},
      // Here every folder is on one file system, as a drive mounted at two places would be.
      {"each file system once",
       "/dev/sdb1 " + first + " vfat rw,nosuid 0 0\n/dev/sdb1 " + escaped + " vfat rw 0 0\n",
       {first}},
  };
  for (const Case& c : cases) {
    std::ofstream(table) << c.lines;
    EXPECT_EQ(FindPicoBootDrives(table), c.drives) << c.name;
  }
  EXPECT_TRUE(FindPicoBootDrives((root_ / "no-table").string()).empty());
}

}  // namespace
}  // namespace kvx::cli
