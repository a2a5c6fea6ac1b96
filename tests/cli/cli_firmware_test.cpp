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
#include "cli/installed_firmware.h"
#include "support/unprivileged.h"

namespace kvx::testing {
namespace {

namespace fs = std::filesystem;

// With the uf2_ bytes installed, --list, -o and --output are tried in turn; --output is refused
// over an existing file until --force is given.
TEST_F(InstalledFirmware, ListsAndWritesTheInstalledFileAndNeverOverwritesWithoutForce) {
  Install(uf2_);
  const Outcome listed = Run({"--list"});
  EXPECT_EQ(listed.exitCode, 0) << listed.err;
  // rfind from position 0 can only match at the start, so this is 0 exactly when the listing
  // begins with the name, two spaces and the path as fs::canonical resolves it.
  EXPECT_EQ(listed.out.rfind("korvex-pico.uf2  " + fs::canonical(Installed()).string() + "\n", 0), 0u)
      << listed.out;
  EXPECT_NE(listed.out.find("Raspberry Pi Pico"), std::string::npos) << listed.out;
  // The listing ends with a single newline; a trailing blank line would fail here.
  EXPECT_FALSE(listed.out.ends_with("\n\n")) << "no empty line at the end";

  const fs::path output = prefix_ / "out.uf2";
  const Outcome written = Run({"-o", output.string()});
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(ReadFile(output), uf2_);

  // The user's own bytes go in first, so the refusal below can be seen to leave them untouched; a
  // refusal exits 2, the same status the usage errors get.
  WriteFile(output, "mine");
  const Outcome refused = Run({"--output", output.string()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, "korvex-cli: firmware: " + output.string() +
                             " exists (use --force to replace it; see korvex-cli firmware --help)\n");
  EXPECT_EQ(ReadFile(output), "mine");
  // --force may follow the path, and with it the file is replaced by the installed bytes.
  EXPECT_EQ(Run({"-o", output.string(), "--force"}).exitCode, 0);
  EXPECT_EQ(ReadFile(output), uf2_);
}

// No Install call here, so the prefix holds no firmware; each of the three modes must exit 1,
// print nothing to standard output and say where it looked.
TEST_F(InstalledFirmware, WithoutFirmwareFailsAndWritesNothing) {
  const fs::path output = prefix_ / "out.uf2";
  // The first element is spelled out as a vector so that the braced list deduces one element type
  // for all three.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--list"}, {"-o", output.string()}, {"--install", output.string()}}) {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exitCode, 1) << arguments[0];
    EXPECT_EQ(outcome.err.rfind("korvex-cli: firmware: no firmware installed (looked in ", 0), 0u)
        << outcome.err;
    EXPECT_TRUE(outcome.out.empty());
  }
  // Checked once after the loop: neither -o nor --install created the path.
  EXPECT_FALSE(fs::exists(output));
}

// As a user without privileges (root writes anywhere): a folder that user may not write to, and a
// file there that --force would replace, are failures that leave everything as it was.
TEST_F(InstalledFirmware, WhereTheUserMayNotWriteNothingIsWritten) {
  // locked ends up 0555 holding a 0444 file, so an unprivileged user can neither add new.uf2 nor
  // replace old.uf2.
  Install(uf2_);
  const fs::path locked = prefix_ / "locked";
  fs::create_directory(locked);
  WriteFile(locked / "old.uf2", "old");
  fs::permissions(locked, fs::perms(0555));
  fs::permissions(locked / "old.uf2", fs::perms(0444));
  // Root ignores these permission bits, so a root run needs setpriv to drop to the unprivileged
  // user, and skips without it.
  const bool root = ::geteuid() == 0;
  if (root && !OnPath("setpriv")) GTEST_SKIP() << "setpriv is needed to give up root";
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-o", (locked / "new.uf2").string()},
        {"-o", (locked / "old.uf2").string(), "--force"}}) {
    std::vector<std::string> command{"firmware"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // AsUnprivileged returns a whole command line: its first element is the executable to start
    // and the rest are its arguments, run with an empty environment list.
    const std::vector<std::string> all = AsUnprivileged(Program().string(), command);
    const Outcome outcome =
        RunProgram(std::vector<std::string>(all.begin() + 1, all.end()), {{}, all.front()});
    // arguments[1] is the output path in both cases, which names the failing case.
    EXPECT_EQ(outcome.exitCode, 1) << arguments[1] << ": " << outcome.err;
    EXPECT_EQ(outcome.err.rfind("korvex-cli: firmware: ", 0), 0u) << outcome.err;
  }
  EXPECT_FALSE(fs::exists(locked / "new.uf2"));
  EXPECT_EQ(ReadFile(locked / "old.uf2"), "old");
  // Gives the folder back its write permission so the fixture can remove it.
  fs::permissions(locked, fs::perms(0755));
}

// Each command line below mixes modes that do not go together, adds an option or operand a mode
// does not take, lacks a value, or gives a bad one; each must exit 2 and write nothing.
TEST_F(InstalledFirmware, WrongCommandLinesAreUsageErrors) {
  Install(uf2_);
  const fs::path output = prefix_ / "out.uf2";
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"--list", "-o", output.string()},
      {"--list", "--force"},
      {"extra"},
      {"-o"},
      {"--install", "--list"},
      {"--install", "-o", output.string()},
      {"-o", output.string(), prefix_.string()},  // a drive without --install
      {"-o", output.string(), "--timeout", "5"},
      {"--install", prefix_.string(), prefix_.string()},
      {"--install", "--timeout", "0"},
      {"--install", "--timeout", "soon"}};
  for (const std::vector<std::string>& arguments : wrong) {
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exitCode, 2) << ::testing::PrintToString(arguments);
    EXPECT_EQ(outcome.err.rfind("korvex-cli: firmware: ", 0), 0u) << outcome.err;
  }
  EXPECT_FALSE(fs::exists(output));
}

// The folder given for the drive, as the Pico's boot ROM lays it out; no Pico needed.
TEST_F(InstalledFirmware, InstallsOntoTheBootDriveGivenAndNowhereElse) {
  // A folder laid out like the Pico's boot drive; the Board-ID RPI-RP2 in INFO_UF2.TXT is what the
  // install looks for, as the failures at the end show.
  Install(uf2_);
  const fs::path drive = prefix_ / "RPI-RP2";
  fs::create_directory(drive);
  WriteFile(drive / "INFO_UF2.TXT", "UF2 Bootloader v3.0\nModel: Raspberry Pi RP2\nBoard-ID: RPI-RP2\n");
  WriteFile(drive / "INDEX.HTM", "<html><head><meta http-equiv=\"refresh\" content=\"0;URL='https://raspberrypi.com/device/RP2?version=E0C9125B0D9B'\"/></head><body>Redirecting to <a href='https://raspberrypi.com/device/RP2?version=E0C9125B0D9B'>raspberrypi.com</a></body></html>\n");
  const fs::path written = drive / "korvex-pico.uf2";

  // Progress goes to standard error while standard output stays empty, so only the start of err is
  // compared.
  const Outcome installed = Run({"--install", drive.string()});
  EXPECT_EQ(installed.exitCode, 0) << installed.err;
  EXPECT_EQ(ReadFile(written), uf2_);
  EXPECT_EQ(installed.out, "");
  EXPECT_EQ(installed.err.rfind("Writing korvex-pico.uf2 onto the Pico's boot drive " +
                                    drive.string() + "\nDone. The Pico now writes it into its flash",
                                0),
            0u)
      << installed.err;

  // A file of that name is kept without --force, as every output is.
  WriteFile(written, "mine");
  const Outcome refused = Run({"--install", drive.string()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find(written.string() + " exists (use --force to replace it; see korvex-cli firmware --help)"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadFile(written), "mine");
  // --force may also come before the drive path.
  EXPECT_EQ(Run({"--install", "--force", drive.string()}).exitCode, 0);
  EXPECT_EQ(ReadFile(written), uf2_);

  // A folder that is no RP2040's boot drive gets nothing.
  const fs::path other = prefix_ / "FEATHERBOOT";
  fs::create_directory(other);
  WriteFile(other / "INFO_UF2.TXT", "UF2 Bootloader v3.6.0\nModel: Adafruit Feather M0\nBoard-ID: SAMD21G18A-Feather-v0\n");
  // A UF2 drive of another board, a folder that does not exist and the prefix itself, which has no
  // INFO_UF2.TXT, all exit 1 with the same message and get no file.
  for (const fs::path& folder : {other, prefix_ / "absent", prefix_}) {
    const Outcome outcome = Run({"--install", folder.string()});
    EXPECT_EQ(outcome.exitCode, 1) << folder;
    EXPECT_EQ(outcome.err, "korvex-cli: firmware: " + folder.string() +
                               " is not a Pico's boot drive: it has no INFO_UF2.TXT naming the "
                               "board RPI-RP2\n");
    EXPECT_FALSE(fs::exists(folder / "korvex-pico.uf2")) << folder;
  }
}

#ifdef KORVEX_PICO_UF2
// Runs the build-folder program without the fixture and compares its output with the uf2 file that
// KORVEX_PICO_UF2 names.
TEST(BuiltFirmware, IsWhatTheBuildFolderGives) {
  // Named by process id so concurrent runs do not share the file, and removed first because an
  // existing output would be refused with status 2.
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
