// korvex-cli run as a process: exit codes and messages, and `simulate` serving a real client.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/cli_process.h"
#include "device/protocol.h"
#include "platform/serial_port.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;
using testing::Outcome;
using testing::Process;
using testing::ReadLine;
using testing::Spawn;
using testing::Wait;

// Runs the program named by the default SpawnOptions and waits for it to end.
Outcome RunCli(const std::vector<std::string>& arguments) { return testing::RunProgram(arguments); }

TEST(Cli, VersionHelpAndUsageErrors) {
  // Each literal converts to a std::string, so both spellings run through the same checks.
  for (const std::string option : {"--version", "-V"}) {
    const Outcome version = RunCli({option});
    EXPECT_EQ(version.exitCode, 0) << option;
    EXPECT_EQ(version.out, "korvex-cli 1.0.21\n") << option;
  }

  const Outcome help = RunCli({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("simulate"), std::string::npos);
  const Outcome simulateHelp = RunCli({"simulate", "--help"});
  EXPECT_EQ(simulateHelp.exitCode, 0);
  // rfind(prefix, 0) == 0 checks that the text starts with prefix.
  EXPECT_EQ(simulateHelp.out.rfind("Usage: korvex-cli simulate", 0), 0u);
  EXPECT_NE(simulateHelp.out.find("hang-up"), std::string::npos);

  // Alone, it says how it goes in one line and where to read more.
  const Outcome alone = RunCli({});
  // 2 is the exit code for usage errors; the usage line and the error both go to standard error,
  // with nothing on standard output.
  EXPECT_EQ(alone.exitCode, 2);
  EXPECT_EQ(alone.out, "");
  EXPECT_EQ(alone.err,
            "Usage: korvex-cli COMMAND [options] [arguments]\n"
            "korvex-cli: no COMMAND given (see korvex-cli --help)\n");

  // The error line names the command it comes from, if any.
  const std::pair<std::vector<std::string>, std::string> wrong[] = {
      {{"bogus"}, "korvex-cli: unknown command 'bogus' (see korvex-cli --help)\n"},
      {{"--bogus"}, "korvex-cli: unknown option '--bogus' (see korvex-cli --help)\n"},
      {{"-v"}, "korvex-cli: unknown option '-v' (see korvex-cli --help)\n"},
      {{"simulate", "--zap"},
       "korvex-cli: simulate: unknown option '--zap' (see korvex-cli simulate --help)\n"},
      {{"simulate", "--fault", "nope"}, "korvex-cli: simulate: --fault must be "},
      {{"simulate", "--link"}, "korvex-cli: simulate: missing value after '--link'"},
      {{"simulate", "extra"}, "korvex-cli: simulate: unexpected argument 'extra'"},
      {{"simulate", "--help-all"}, "korvex-cli: simulate: unknown option '--help-all'"}};
  // Each message is only a prefix of the error text. The newline count also requires the whole
  // error to be one line, so no usage text is printed after it.
  for (const auto& [arguments, message] : wrong) {
    const Outcome outcome = RunCli(arguments);
    EXPECT_EQ(outcome.exitCode, 2) << arguments.front();
    EXPECT_TRUE(outcome.out.empty()) << arguments.front();
    EXPECT_EQ(outcome.err.rfind(message, 0), 0u) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }
}

TEST(Cli, EveryUsageErrorQuotesWhatWasTypedAndPointsToTheCommandsHelp) {
  // Unknown options keep their dashes, in every command, wherever they stand; every line ends
  // with the help that says how to do it right.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"info", "--js", "run.kvx"}, "info: unknown option '--js' (see korvex-cli info --help)"},
      {{"verify", "run.kvx", "-V"}, "verify: unknown option '-V' (see korvex-cli verify --help)"},
      {{"export", "--format=vcd", "--zap=1", "run.kvx"},
       "export: unknown option '--zap' (see korvex-cli export --help)"},
      {{"capture", "-Zq"}, "capture: unknown option '-Zq' (see korvex-cli capture --help)"},
      {{"ports", "--json"}, "ports: unknown option '--json' (see korvex-cli ports --help)"},
      {{"decoders", "-x"}, "decoders: unknown option '-x' (see korvex-cli decoders --help)"},
      {{"decode", "--js", "run.kvx"}, "decode: unknown option '--js' (see korvex-cli decode --help)"},
      {{"export", "run.kvx"},
       "export: --format vcd, csv, png or sr is needed (see korvex-cli export --help)"},
      {{"capture"},
       "capture: -o FILE is needed: where to save the capture (see korvex-cli capture --help)"},
      {{"info"}, "info: no FILE given (see korvex-cli info --help)"},
      {{"verify", "a.kvx", "--", "-b.kvx", "--c"}, ""},  // after "--" nothing is an option
      {{"ports", "extra"}, "ports: unexpected argument 'extra' (see korvex-cli ports --help)"},
      {{"help", "bogus"}, "unknown command 'bogus' (see korvex-cli --help)"},
  };
  // An empty message marks the "--" case: "-b.kvx" and "--c" are then file names, and exit code 1
  // comes from the missing files, not from option parsing.
  for (const auto& [arguments, message] : cases) {
    const Outcome outcome = RunCli(arguments);
    if (message.empty()) {
      EXPECT_EQ(outcome.exitCode, 1) << arguments.front();  // missing files, not a usage error
      EXPECT_EQ(outcome.err.find("unknown option"), std::string::npos) << outcome.err;
      continue;
    }
    EXPECT_EQ(outcome.exitCode, 2) << message;
    // Unlike the previous test, the whole error must match: the "korvex-cli: " prefix, the message
    // and one newline.
    EXPECT_EQ(outcome.err, "korvex-cli: " + message + "\n");
    EXPECT_EQ(outcome.out, "");
  }
}

TEST(Cli, HelpIsACommandOfItsOwn) {
  const Outcome help = RunCli({"--help"});
  ASSERT_EQ(help.exitCode, 0);
  // The search starts at the Commands heading, so a "help" in the usage text above cannot satisfy
  // the next check.
  const std::size_t commands = help.out.find("\nCommands:\n");
  ASSERT_NE(commands, std::string::npos);
  EXPECT_NE(help.out.find("\n  help ", commands), std::string::npos) << help.out;
  for (const std::string option : {"-h", "--help"}) {
    const Outcome aboutHelp = RunCli({"help", option});
    EXPECT_EQ(aboutHelp.exitCode, 0) << option;
    // Both help -h and help --help print exactly the top-level help.
    EXPECT_EQ(aboutHelp.out, help.out) << option;
    EXPECT_EQ(aboutHelp.err, "") << option;
  }
  const Outcome aboutHelp = RunCli({"help", "help"});
  EXPECT_EQ(aboutHelp.exitCode, 0);
  EXPECT_EQ(aboutHelp.out, help.out);
  const Outcome aboutInfo = RunCli({"help", "info"});
  // help COMMAND prints that command's own help.
  EXPECT_EQ(aboutInfo.out, RunCli({"info", "--help"}).out);

  // A word more than help takes is refused as any extra argument is, and nothing is shown.
  const std::pair<std::vector<std::string>, std::string> extra[] = {
      {{"--help", "info"}, "korvex-cli: unexpected argument 'info' (see korvex-cli --help)\n"},
      {{"help", "info", "more"}, "korvex-cli: unexpected argument 'more' (see korvex-cli --help)\n"},
      {{"help", "-h", "more"}, "korvex-cli: unexpected argument 'more' (see korvex-cli --help)\n"},
      {{"-V", "more"}, "korvex-cli: unexpected argument 'more' (see korvex-cli --help)\n"},
      {{"help", "--bogus"}, "korvex-cli: unknown option '--bogus' (see korvex-cli --help)\n"},
      {{"ports", "--help", "more"},
       "korvex-cli: ports: unexpected argument 'more' (see korvex-cli ports --help)\n"},
      {{"export", "--help", "a.kvx", "b.kvx"},
       "korvex-cli: export: unexpected argument 'b.kvx' (see korvex-cli export --help)\n"},
  };
  // Each extra word is refused with exit code 2 and no help output, even when --help is present.
  for (const auto& [arguments, message] : extra) {
    const Outcome outcome = RunCli(arguments);
    EXPECT_EQ(outcome.exitCode, 2) << message;
    EXPECT_EQ(outcome.err, message);
    EXPECT_EQ(outcome.out, "") << message;
  }
}

TEST(Cli, PortsTellsWhatEachComNameOpens) {
  // mkdtemp replaces the X's in place with a unique name and creates the folder.
  char pattern[] = "/tmp/korvex-ports-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::string present = folder + "/present";
  // An empty file, enough to count as present.
  std::ofstream(present) << "";
  const Outcome outcome = testing::RunProgram(
      {"ports"}, {{"KORVEX_COM1=" + present, "KORVEX_COM2=" + folder + "/absent", "KORVEX_COM3="}});
  // The output is already collected, so the folder can go before the checks.
  std::filesystem::remove_all(folder);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out.rfind("Ports:\n"
                              "  COM1  " + present + "  (KORVEX_COM1)\n"
                              "  COM2  " + folder + "/absent  (KORVEX_COM2)  (no such device)\n"
                              "  COM3  /dev/ttyS2", 0),
            0u)
      << outcome.out;
  // COM4, with no variable set, shows its default device.
  EXPECT_NE(outcome.out.find("\n  COM4  /dev/ttyS3"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("\n\nSerial devices:\n  "), std::string::npos) << outcome.out;
  // ports takes no operand, so a name is a usage error.
  EXPECT_EQ(RunCli({"ports", "COM1"}).exitCode, 2);
}

// Each test gets a fresh temporary folder; link_ does not exist in it until a test creates it.
class SimulateCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/korvex-cli-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    link_ = directory_ / "analyser";
  }
  // Runs even when a test fails, removing whatever the child or the test left behind.
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::filesystem::path directory_;
  std::filesystem::path link_;
};

TEST_F(SimulateCommand, PrintsTheDeviceLinksItServesAClientAndCleansUpOnTerm) {
  Process process = Spawn({"simulate", "--unpaced", "--link", link_.string()});
  // The first output line is the device path; an empty string after 5 s means none was printed.
  const std::string device = ReadLine(process.out.Get(), 5000ms);
  ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
  EXPECT_EQ(std::filesystem::read_symlink(link_), device);

  // A client on the link gets the identification.
  SerialPort port([this](const std::string&) -> std::optional<std::string> { return link_.string(); });
  ASSERT_TRUE(port.Open("COM1"));
  port.Write(std::array<std::uint8_t, 1>{CmdIdentify});
  std::array<std::uint8_t, 32> answer{};
  std::size_t got = 0;
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  // Reads accumulate after the bytes already received until the identification's length has
  // arrived or 2 s have passed.
  while (got < IdentificationString.size() && std::chrono::steady_clock::now() < deadline) {
    got += port.Read(std::span(answer).subspan(got));
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(std::string(answer.begin(), answer.begin() + static_cast<std::ptrdiff_t>(got)),
            IdentificationString);
  port.Close();

  ::kill(process.pid, SIGTERM);
  // The command must exit normally with 0 after SIGTERM, having removed its link.
  EXPECT_EQ(Wait(process.pid), 0);
  // symlink_status does not follow the link, so a dangling link would still count as existing.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link_)));
}

TEST_F(SimulateCommand, AnExistingLinkPathIsReplacedOnlyWithForce) {
  // A regular file at the link path, so the command has something to refuse to replace.
  std::ofstream(link_) << "keep me";
  const Outcome refused = RunCli({"simulate", "--link", link_.string()});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err, "korvex-cli: simulate: " + link_.string() + " exists (use --force to replace it; see korvex-cli simulate --help)\n");
  // The refusal leaves the existing file in place.
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(link_)));

  Process process = Spawn({"simulate", "--link", link_.string(), "--force"});
  const std::string device = ReadLine(process.out.Get(), 5000ms);
  ASSERT_FALSE(device.empty());
  EXPECT_EQ(std::filesystem::read_symlink(link_), device);
  ::kill(process.pid, SIGINT);
  EXPECT_EQ(Wait(process.pid), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link_)));
}

}  // namespace
}  // namespace kvx
