// The bash completion, run in a real bash against the real korvex-cli: what it offers comes from
// the program's help, so these cases also hold the help to its regular form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/capture_files.h"

namespace kvx::testing {
namespace {

using Completion = CliFolder;

// What the completion offers for the words typed, the last one being completed; one line each.
std::string Offered(const std::filesystem::path& folder, const std::vector<std::string>& words) {
  std::string script = "cd '" + folder.string() + "' && source '" KORVEX_COMPLETION_PATH "' && ";
  script += "COMP_WORDS=('" KORVEX_CLI_PATH "'";
  for (const std::string& word : words) script += " '" + word + "'";
  script += ") && COMP_CWORD=" + std::to_string(words.size()) +
            " && _korvex_cli && { [[ ${#COMPREPLY[@]} -eq 0 ]] || printf '%s\\n' \"${COMPREPLY[@]}\" | sort; }";
  const Outcome outcome = RunProgram({"-c", script}, {{}, "bash"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  return outcome.out;
}

TEST_F(Completion, CommandsOptionsValuesAndFilesFromTheHelp) {
  Put("run1.kvx", CaptureFile(Header{}, {}));
  Put("run2.kvx", CaptureFile(Header{}, {}));
  std::filesystem::create_directory(dir_ / "runs");
  struct Case {
    std::vector<std::string> words;
    std::string offered;
  };
  const Case cases[] = {
      {{""}, "capture\ndecode\ndecoders\nexport\nfirmware\nhelp\ninfo\nports\nsimulate\nverify\n"},
      {{"firmware", "--"}, "--force\n--help\n--list\n--output\n"},
      {{"ex"}, "export\n"},
      {{"-"}, "--help\n--version\n-V\n-h\n"},
      {{"help", "c"}, "capture\n"},
      {{"info", "--"}, "--help\n--json\n"},
      {{"export", "--f"}, "--force\n--format\n--from\n"},
      {{"export", "--format", ""}, "csv\npng\nsr\nvcd\n"},
      {{"decode", "--format", ""}, "csv\njsonl\ntext\n"},
      {{"decode", "-P", "uart", "run"}, "run1.kvx\nrun2.kvx\nruns\n"},
      {{"export", "-f", "p"}, "png\n"},
      {{"export", "--format", "=", "v"}, "vcd\n"},
      {{"export", "--zoom", ""}, "1\n2\n4\n8\n"},
      {{"export", "--width", ""}, ""},
      {{"export", "-o", "ru"}, "run1.kvx\nrun2.kvx\nruns\n"},
      {{"capture", "--trigger", "e"}, "edge\n"},
      {{"capture", "--frequency", "2"}, "200kHz\n20kHz\n2MHz\n2kHz\n"},
      {{"capture", "--samples", "1"}, "1024\n16384\n"},
      {{"capture", "--port", "CO"}, "COM1\nCOM2\nCOM3\nCOM4\n"},
      {{"capture", "--port", "run"}, "run1.kvx\nrun2.kvx\nruns\n"},  // a device path
      {{"capture", "--edge", ""}, "falling\nrising\n"},
      {{"capture", "--levels", ""}, ""},
      {{"verify", "run"}, "run1.kvx\nrun2.kvx\nruns\n"},
      {{"info", "--json", "run1"}, "run1.kvx\n"},
      {{"ports", ""}, ""},
      {{"capture", "-o", "x", "ru"}, ""},  // capture takes no file but its -o
      {{"simulate", "--link", "runs"}, "runs\n"},
  };
  for (const Case& c : cases) {
    std::string typed;
    for (const std::string& word : c.words) typed += word + ' ';
    EXPECT_EQ(Offered(dir_, c.words), c.offered) << typed;
  }
}

}  // namespace
}  // namespace kvx::testing
