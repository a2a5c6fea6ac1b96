// The bash completion, run in a real bash against the real korvex-cli, called as bash calls it
// for a TAB at the end of a typed line: COMP_LINE and COMP_POINT, and COMP_WORDS split at the
// blanks and at COMP_WORDBREAKS (':' and '=' among them). What it offers comes from the
// program's help and its list of decoders, so these cases also hold those to their form.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/capture_files.h"

namespace kvx::testing {
namespace {

using Completion = CliFolder;

// What the completion offers for the line typed after "korvex-cli ", one line each, sorted.
// The decoders are kept in the cache folder named by `environment` (XDG_CACHE_HOME=...), by
// default one inside `folder`, so that no test reads or leaves one of the user's.
std::string Offered(const std::filesystem::path& folder, const std::string& typed,
                    std::vector<std::string> environment = {}) {
  const std::string script =
      "cd '" + folder.string() + "' && source '" KORVEX_COMPLETION_PATH "' && "
      "COMP_LINE=\"$KORVEX_CLI $TYPED\" && COMP_POINT=${#COMP_LINE} && "
      // bash's own split: blanks separate words, runs of ':' and '=' are words of their own
      "read -ra COMP_WORDS <<<\"$(sed -E 's/([=:]+)/ \\1 /g' <<<\"$COMP_LINE\")\" && "
      "{ [[ $COMP_LINE != *' ' ]] || COMP_WORDS+=(''); } && "
      "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && "
      "_korvex_cli && { [[ ${#COMPREPLY[@]} -eq 0 ]] || printf '%s\\n' \"${COMPREPLY[@]}\" | "
      "LC_ALL=C sort; }";
  environment.insert(environment.end(), {"KORVEX_CLI=" KORVEX_CLI_PATH, "TYPED=" + typed});
  if (std::none_of(environment.begin(), environment.end(), [](const std::string& variable) {
        return variable.rfind("XDG_CACHE_HOME=", 0) == 0;
      }))
    environment.push_back("XDG_CACHE_HOME=" + (folder / "cache").string());
  const Outcome outcome = RunProgram({"-c", script}, {environment, "bash"});
  EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  return outcome.out;
}

// The serial devices the machine has, as --port offers them after COM1..COM4.
std::string SerialDevices() {
  std::vector<std::string> devices;
  for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
    const std::string name = entry.path().filename().string();
    for (const std::string prefix : {"ttyUSB", "ttyACM", "ttyS"})
      if (name.rfind(prefix, 0) == 0) devices.push_back(entry.path().string());
  }
  std::sort(devices.begin(), devices.end());
  std::string lines;
  for (const std::string& device : devices) lines += device + '\n';
  return lines;
}

struct Case {
  std::string typed;
  std::string offered;
};

void ExpectOffers(const std::filesystem::path& folder, const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(Offered(folder, c.typed), c.offered) << c.typed;
}

class CompletionWithFiles : public Completion {
 protected:
  void SetUp() override {
    Completion::SetUp();
    Put("run1.kvx", CaptureFile(Header{}, {}));
    Put("run2.kvx", CaptureFile(Header{}, {}));
    Put("run.txt", {});
    std::filesystem::create_directory(dir_ / "runs");
  }
};

TEST_F(CompletionWithFiles, CommandsOptionsValuesAndFilesFromTheHelp) {
  ExpectOffers(dir_, {
      {"", "capture\ndecode\ndecoders\nexport\nfirmware\nhelp\ninfo\nports\nsimulate\nverify\n"},
      {"firmware --", "--force\n--help\n--install\n--list\n--output\n--timeout\n"},
      {"ex", "export\n"},
      {"-", "--help\n--version\n-V\n-h\n"},
      {"help c", "capture\n"},
      {"info --", "--help\n--json\n"},
      {"export --f", "--force\n--format\n--from\n"},
      {"export --format ", "csv\npng\nsr\nvcd\n"},
      {"decode --format ", "csv\njsonl\ntext\n"},
      {"export -f p", "png\n"},
      {"export --format=v", "vcd\n"},
      {"export --zoom ", "1\n2\n4\n8\n"},
      {"export --width ", ""},
      {"capture --trigger e", "edge\n"},
      {"capture --frequency 2", "200kHz\n20kHz\n2MHz\n2kHz\n"},
      {"capture --samples 1", "1024\n16384\n"},
      {"capture --edge ", "falling\nrising\n"},
      {"capture --levels ", ""},
      {"ports ", ""},
      {"simulate --fault ",
       "hang-up\nid-crlf\nnever-trigger\nno-crc\nnone\nshort-block\nshort-id\nsilence\n"
       "wrong-crc\nwrong-id\n"},
      {"simulate --fault n", "never-trigger\nno-crc\nnone\n"},
      {"simulate --fault=sh", "short-block\nshort-id\n"},
  });
}

TEST_F(CompletionWithFiles, InputsAreCaptureFilesOutputsAnyFilePortsTheSerialDevices) {
  ExpectOffers(dir_, {
      // An input is a capture file, or a folder on the way to one.
      {"verify run", "run1.kvx\nrun2.kvx\nruns\n"},
      {"info --json run1", "run1.kvx\n"},
      {"decode -P uart run", "run1.kvx\nrun2.kvx\nruns\n"},
      // An output, or a link, is any path.
      {"export -o ru", "run.txt\nrun1.kvx\nrun2.kvx\nruns\n"},
      {"simulate --link runs", "runs\n"},
      {"capture -o x ru", ""},  // capture takes no file but its -o
      {"firmware --install r", "runs\n"},  // a drive is a folder
      {"capture --port CO", "COM1\nCOM2\nCOM3\nCOM4\n"},
      {"capture --port ", SerialDevices() + "COM1\nCOM2\nCOM3\nCOM4\n"},
      {"capture --port ru", "run.txt\nrun1.kvx\nrun2.kvx\nruns\n"},  // a device by its path
  });
}

TEST_F(Completion, DecodersTheirChannelsOptionsAndClasses) {
  // What bash replaces is the part after the last ':' or '=', so that is what is offered.
  ExpectOffers(dir_, {
      {"decode -P ua", "uart\n"},
      {"decode -P uart:",
       "baudrate=\nbit_order=\ndata_bits=\nformat=\ninvert_rx=\ninvert_tx=\nparity=\nrx=\n"
       "rx_packet_delim=\nrx_packet_len=\nstop_bits=\ntx=\ntx_packet_delim=\ntx_packet_len=\n"},
      {"decode -P uart:rx=", "ch1\nch2\nch3\nch4\nch5\nch6\nch7\nch8\n"},
      {"decode -P UART:RX=ch", "ch1\nch2\nch3\nch4\nch5\nch6\nch7\nch8\n"},
      {"decode -P uart:rx=ch1:par", "parity=\n"},
      {"decode -P uart:rx=ch1:parity=o", "odd\none\n"},
      {"decode --protocol-decoders=uart:bi", "bit_order=\n"},
      {"decode -P i2c:scl=ch1:sda=ch2,eeprom2", "ch2,eeprom24xx\n"},  // a stack, after a comma
      {"decode -P i2c:scl=ch1:sda=ch2,eeprom24xx:a", "addr_counter=\n"},
      {"decode -A ua", "uart\n"},
      {"decode -A i2c,ua", "i2c,uart\n"},
      {"decode -A uart=rx-dat", "rx-data\nrx-data-bits\n"},
      {"decode -A uart=rx-data:rx-st", "rx-start\nrx-stop\n"},
  });
}

// The decoders are read from korvex-cli once and kept in the cache folder for later shells,
// until the program or a folder of decoders changes.
TEST_F(Completion, DecodersAreKeptForLaterShellsUntilTheDecoderFoldersChange) {
  namespace fs = std::filesystem;
  const fs::path cache = dir_ / "kept";
  const fs::path decoders = dir_ / "decoders";
  fs::create_directory(decoders);
  const std::vector<std::string> environment = {"XDG_CACHE_HOME=" + cache.string(),
                                                "SIGROKDECODE_DIR=" + decoders.string()};
  EXPECT_EQ(Offered(dir_, "decode -P ua", environment), "uart\n");
  const fs::path kept = cache / "korvex" / "completion-decoders";
  ASSERT_TRUE(fs::exists(kept));

  // A later shell takes what is kept without asking the program: a decoder only the kept list
  // knows is offered.
  std::ifstream in(kept);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::ofstream(kept) << text.str() << "uartzz decoder uartzz\n";
  EXPECT_EQ(Offered(dir_, "decode -P ua", environment), "uart\nuartzz\n");

  // A decoder folder that changed makes it read the list anew.
  fs::last_write_time(decoders, fs::last_write_time(decoders) - std::chrono::hours(1));
  EXPECT_EQ(Offered(dir_, "decode -P ua", environment), "uart\n");
}

}  // namespace
}  // namespace kvx::testing
