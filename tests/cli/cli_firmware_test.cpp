// korvex-cli firmware, run as a user runs it: from the build folder, and from a folder laid out
// as an installation (bin/korvex-cli beside share/korvex/firmware/).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "support/unprivileged.h"

namespace kvx::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A copy of korvex-cli in PREFIX/bin, with or without firmware in PREFIX/share/korvex/firmware.
class InstalledFirmware : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = fs::temp_directory_path() / ("korvex-firmware-" + std::to_string(::getpid()));
    fs::remove_all(prefix_);
    fs::create_directories(prefix_ / "bin");
    fs::copy_file(KORVEX_CLI_PATH, Program());
  }
  void TearDown() override { fs::remove_all(prefix_); }

  fs::path Program() const { return prefix_ / "bin" / "korvex-cli"; }
  fs::path Installed() const { return prefix_ / "share" / "korvex" / "firmware" / "korvex-pico.uf2"; }
  void Install(const std::string& bytes) {
    fs::create_directories(Installed().parent_path());
    WriteFile(Installed(), bytes);
  }
  Outcome Run(const std::vector<std::string>& arguments) const {
    std::vector<std::string> all{"firmware"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProgram(all, {{}, Program().string()});
  }

  fs::path prefix_;
  // Not a real UF2: the command copies whatever is installed, byte for byte, zeros included.
  const std::string uf2_{"UF2\n\x00\x01\xff firmware bytes", 22};
};

TEST_F(InstalledFirmware, ListsAndWritesTheInstalledFileAndNeverOverwritesWithoutForce) {
  Install(uf2_);
  const Outcome listed = Run({"--list"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  EXPECT_EQ(listed.out.rfind("korvex-pico.uf2  " + fs::canonical(Installed()).string() + "\n", 0), 0u)
      << listed.out;
  EXPECT_NE(listed.out.find("Raspberry Pi Pico"), std::string::npos) << listed.out;
  EXPECT_FALSE(listed.out.ends_with("\n\n")) << "no empty line at the end";

  const fs::path output = prefix_ / "out.uf2";
  const Outcome written = Run({"-o", output.string()});
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(ReadFile(output), uf2_);

  WriteFile(output, "mine");
  const Outcome refused = Run({"--output", output.string()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, "korvex-cli: firmware: " + output.string() +
                             " exists (use --force to replace it; see korvex-cli firmware --help)\n");
  EXPECT_EQ(ReadFile(output), "mine");
  EXPECT_EQ(Run({"-o", output.string(), "--force"}).exitCode, 0);
  EXPECT_EQ(ReadFile(output), uf2_);
}

TEST_F(InstalledFirmware, WithoutFirmwareFailsAndWritesNothing) {
  const fs::path output = prefix_ / "out.uf2";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--list"}, {"-o", output.string()}}) {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exitCode, 1) << arguments[0];
    EXPECT_EQ(outcome.err.rfind("korvex-cli: firmware: no firmware installed (looked in ", 0), 0u)
        << outcome.err;
    EXPECT_TRUE(outcome.out.empty());
  }
  EXPECT_FALSE(fs::exists(output));
}

// As a user without privileges (root writes anywhere): a folder that user may not write to, and a
// file there that --force would replace, are failures that leave everything as it was.
TEST_F(InstalledFirmware, WhereTheUserMayNotWriteNothingIsWritten) {
  Install(uf2_);
  const fs::path locked = prefix_ / "locked";
  fs::create_directory(locked);
  WriteFile(locked / "old.uf2", "old");
  fs::permissions(locked, fs::perms(0555));
  fs::permissions(locked / "old.uf2", fs::perms(0444));
  const bool root = ::geteuid() == 0;
  if (root && !OnPath("setpriv")) GTEST_SKIP() << "setpriv is needed to give up root";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-o", (locked / "new.uf2").string()},
        {"-o", (locked / "old.uf2").string(), "--force"}}) {
    std::vector<std::string> command{"firmware"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const std::vector<std::string> all = AsUnprivileged(Program().string(), command);
    const Outcome outcome =
        RunProgram(std::vector<std::string>(all.begin() + 1, all.end()), {{}, all.front()});
    EXPECT_EQ(outcome.exitCode, 1) << arguments[1] << ": " << outcome.err;
    EXPECT_EQ(outcome.err.rfind("korvex-cli: firmware: ", 0), 0u) << outcome.err;
  }
  EXPECT_FALSE(fs::exists(locked / "new.uf2"));
  EXPECT_EQ(ReadFile(locked / "old.uf2"), "old");
  fs::permissions(locked, fs::perms(0755));
}

TEST_F(InstalledFirmware, WrongCommandLinesAreUsageErrors) {
  Install(uf2_);
  const fs::path output = prefix_ / "out.uf2";
  const std::vector<std::vector<std::string>> wrong = {
      {}, {"--list", "-o", output.string()}, {"--list", "--force"}, {"extra"}, {"-o"}};
  for (const std::vector<std::string>& arguments : wrong) {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exitCode, 2) << ::testing::PrintToString(arguments);
    EXPECT_EQ(outcome.err.rfind("korvex-cli: firmware: ", 0), 0u) << outcome.err;
  }
  EXPECT_FALSE(fs::exists(output));
}

#ifdef KORVEX_PICO_UF2
TEST(BuiltFirmware, IsWhatTheBuildFolderGives) {
  const fs::path output = fs::temp_directory_path() / ("korvex-pico-" + std::to_string(::getpid()));
  fs::remove(output);
  const Outcome written = RunProgram({"firmware", "-o", output.string()});
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(ReadFile(output), ReadFile(KORVEX_PICO_UF2));
  fs::remove(output);
}
#endif

}  // namespace
}  // namespace kvx::testing
