// The bash completion, driven as a user drives it: an interactive bash on a pseudo-terminal,
// with the completion library a desktop loads and korvex-cli's completion, gets the line typed
// and a TAB, and readline calls the completion and puts what it offers into the line. Each case
// sees both: the line after the TAB, and what the completion offered. What it offers comes from
// the program's help and its list of decoders, so these cases also hold those to their form.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/capture_files.h"

namespace kvx::testing {
namespace {

using Completion = CliFolder;

// Debian's bash-completion, which loads korvex-cli's completion from its folder.
constexpr char kCompletionLibrary[] = "/usr/share/bash-completion/bash_completion";

struct Tab {
  std::string line;     // the line after the TAB
  std::string offered;  // what the completion offered, one a line, sorted
};

// Everything the terminal shows until `marker`, or until `patience` runs out, without the
// carriage returns.
std::string ReadUntil(int terminal, const std::string& marker, std::chrono::seconds patience) {
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (seen.find(marker) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{terminal, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(terminal, buffer, sizeof buffer);
    if (n <= 0) break;
    std::copy_if(buffer, buffer + n, std::back_inserter(seen), [](char c) { return c != '\r'; });
  }
  return seen;
}

// An interactive bash in `folder`, with korvex-cli on its PATH, at a terminal of its own. The
// decoders are kept in the cache folder named by `environment` (XDG_CACHE_HOME=...), by default
// one inside `folder`, so that no test reads or leaves one of the user's.
class Bash {
 public:
  Bash(const std::filesystem::path& folder, std::vector<std::string> environment = {}) {
    const std::filesystem::path program(KORVEX_CLI_PATH);
    environment.insert(environment.end(),
                       {"PATH=" + program.parent_path().string() + ":" + std::getenv("PATH"),
                        "INPUTRC=/dev/null", "TERM=dumb", "PS1=$ ", "HISTFILE=/dev/null"});
    if (std::none_of(environment.begin(), environment.end(), [](const std::string& variable) {
          return variable.rfind("XDG_CACHE_HOME=", 0) == 0;
        }))
      environment.push_back("XDG_CACHE_HOME=" + (folder / "cache").string());
    shell_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (shell_ == 0) {
      if (::chdir(folder.c_str()) != 0) ::_exit(127);
      for (std::string& variable : environment) ::putenv(variable.data());
      ::execlp("bash", "bash", "--norc", "--noprofile", "-i", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The completion as bash calls it, keeping what it offered and what it said on its standard
    // error; Ctrl+X shows the line and those between markers that the echo of this setup does
    // not hold as such.
    const std::string errors = (folder / "completion-errors").string();
    const std::string setup =
        std::string("source ") + kCompletionLibrary + " && source '" KORVEX_COMPLETION_PATH "' && "
        "_korvex_offered=() && "
        "_korvex_tab() { _korvex_cli \"$@\" 2>>'" + errors + "'; _korvex_offered=(\"${COMPREPLY[@]}\"); } && "
        "complete -F _korvex_tab korvex-cli && "
        "_korvex_show() { printf '\\n\\x3c\\x3cline>>%s\\n' \"$READLINE_LINE\"; "
        "{ ((${#_korvex_offered[@]} == 0)) || printf '%s\\n' \"${_korvex_offered[@]}\"; } | LC_ALL=C sort; "
        "cat '" + errors + "' 2>/dev/null; rm -f '" + errors + "'; _korvex_offered=(); "
        "printf '\\x3c\\x3cend>>\\n'; } && "
        "bind -x '\"\\C-x\": _korvex_show' && "
        "PROMPT_COMMAND='printf \"\\x3c\\x3cprompt>>\"'\n";
    ready_ = shell_ > 0 && Type(setup) && Prompted();
  }
  ~Bash() {
    // Ended without a word more: a line typed on is a command bash would run.
    if (shell_ > 0) {
      ::kill(shell_, SIGKILL);
      ::waitpid(shell_, nullptr, 0);
    }
    if (terminal_ >= 0) ::close(terminal_);
  }
  Bash(const Bash&) = delete;
  Bash& operator=(const Bash&) = delete;

  // Types "korvex-cli TYPED" and a TAB, shows what came of it, and clears the line.
  Tab PressTab(const std::string& typed) {
    Tab tab{"(no answer)", ""};
    if (!ready_ || !Type("korvex-cli " + typed + "\t\x18")) return tab;
    const std::string shown = ReadUntil(terminal_, "<<end>>", std::chrono::seconds(60));
    const std::size_t line = shown.rfind("<<line>>");
    const std::size_t end = shown.rfind("<<end>>");
    if (line != std::string::npos && end != std::string::npos && end > line) {
      const std::size_t lineEnd = shown.find('\n', line);
      tab.line = shown.substr(line + 8, lineEnd - line - 8);
      tab.offered = shown.substr(lineEnd + 1, end - lineEnd - 1);
    }
    // Back to the start of the line and all of it cut (Ctrl+A, Ctrl+K): keys readline takes in
    // turn, where Ctrl+C would have bash drop what is typed before its next prompt.
    ready_ = Type("\x01\x0b");
    return tab;
  }

 private:
  bool Prompted() {
    return ReadUntil(terminal_, "<<prompt>>", std::chrono::seconds(10)).find("<<prompt>>") !=
           std::string::npos;
  }
  bool Type(const std::string& keys) {
    return ::write(terminal_, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
  }

  int terminal_ = -1;
  pid_t shell_ = -1;
  bool ready_ = false;
};

// What the completion offers for the line typed after "korvex-cli ", in a shell of its own.
std::string Offered(const std::filesystem::path& folder, const std::string& typed,
                    std::vector<std::string> environment = {}) {
  return Bash(folder, std::move(environment)).PressTab(typed).offered;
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

// One after another in one shell, as a user types them.
void ExpectOffers(const std::filesystem::path& folder, const std::vector<Case>& cases) {
  Bash bash(folder);
  for (const Case& c : cases) EXPECT_EQ(bash.PressTab(c.typed).offered, c.offered) << c.typed;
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

// What readline makes of the line with what is offered: a word bash quotes stays quoted, a
// choice typed in another case becomes the program's, and a single match is taken whole.
TEST_F(CompletionWithFiles, TheLineAfterTheTab) {
  std::filesystem::create_directory(dir_ / "my dir");
  Put("my dir/Tom's run.kvx", CaptureFile(Header{}, {}));
  const struct {
    std::string typed;
    std::string line;
  } cases[] = {
      {"info my\\ d", "korvex-cli info my\\ dir/"},
      {"info my\\ dir/T", "korvex-cli info my\\ dir/Tom\\'s\\ run.kvx "},
      {"info \"my d", "korvex-cli info \"my dir\"/"},
      {"export -o my\\ dir/T", "korvex-cli export -o my\\ dir/Tom\\'s\\ run.kvx "},
      {"capture --port co", "korvex-cli capture --port COM"},
      {"capture --port com3", "korvex-cli capture --port COM3 "},
      {"export --format P", "korvex-cli export --format png "},
      {"export --format=Cs", "korvex-cli export --format=csv "},
      {"capture --frequency 200K", "korvex-cli capture --frequency 200kHz "},
      {"simulate --fault HANG", "korvex-cli simulate --fault hang-up "},
      {"help ex", "korvex-cli help export "},
      {"help dec", "korvex-cli help decode"},
      {"decode -P UART:RX=ch", "korvex-cli decode -P UART:RX=ch"},
      {"decode -P uart:rx=ch1:parity=o", "korvex-cli decode -P uart:rx=ch1:parity=o"},
  };
  Bash bash(dir_);
  for (const auto& c : cases) EXPECT_EQ(bash.PressTab(c.typed).line, c.line) << c.typed;
  EXPECT_EQ(bash.PressTab("help ").offered,
            "capture\ndecode\ndecoders\nexport\nfirmware\nhelp\ninfo\nports\nsimulate\nverify\n");
  EXPECT_EQ(bash.PressTab("info my\\ dir/").offered, "my dir/Tom's run.kvx\n");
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
