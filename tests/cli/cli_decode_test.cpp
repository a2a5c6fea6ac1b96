// korvex-cli decoders, decode and export --format sr run as processes on capture files composed
// sample by sample: decoded bytes and their sample ranges in each format, output files, several
// decoder stacks side by side (against sigrok-cli's own decoding of them), every refusal with
// its exit status, a decoder failing part way, and session files read back by sigrok-cli.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "cli/capture_files.h"
#include "decode/composed_signals.h"

namespace kvx::testing {
namespace {

namespace fs = std::filesystem;

using CliDecode = CliFolder;
using kvx::testing::AppendI2cWrite;
using kvx::testing::AppendSpi;
using kvx::testing::AppendUart;

constexpr double kBitAt2MHz = 2e6 / 115200;
const Bytes kBytes{0x4B, 0x6F, 0x72};

// "Kor" on ch3 at 2 MHz and 115200 baud; the frames' places in `frames`.
Bytes UartFile(std::vector<Placed>* frames = nullptr, std::uint8_t frequency = 0) {
  SignalComposer composer(0xFF);
  const std::vector<Placed> placed = AppendUart(composer, 2, kBitAt2MHz, kBytes, 100);
  if (frames != nullptr) *frames = placed;
  Header header;
  header.frequency = frequency;
  return CaptureFile(header, composer.Samples());
}

// "Kor" on ch3 as in UartFile, then an I2C write of a word address and two bytes to the EEPROM
// at 0x50, SCL on ch5 and SDA on ch6, at 2 MHz.
Bytes MixedFile() {
  SignalComposer composer(0xFF);
  AppendUart(composer, 2, kBitAt2MHz, kBytes, 100);
  AppendI2cWrite(composer, 4, 5, 10, 0x50, {0x00, 0x12, 0xA7});
  return CaptureFile({}, composer.Samples());
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The JSON lines of one decoder (by its name in the output) out of a decode's output, as they
// are.
std::vector<std::string> LinesOf(const std::string& jsonl, const std::string& decoder) {
  std::vector<std::string> kept;
  std::istringstream lines(jsonl);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("{\"decoder\":\"" + decoder + "\",", 0) == 0) kept.push_back(line);
  return kept;
}

TEST_F(CliDecode, DecodedBytesInEachFormat) {
  std::vector<Placed> frames;
  const std::string file = Put("uart.kvx", UartFile(&frames));
  const std::vector<std::string> decode{"decode", file, "-P", "uart:rx=ch3:baudrate=115200",
                                        "-A", "uart=rx-data"};

  const Outcome jsonl = Cli({"decode", file, "-P", "uart:rx=CH3", "-A", "uart=rx-data", "--format",
                             "JSONL"});
  ASSERT_EQ(jsonl.exitCode, 0) << jsonl.err;
  EXPECT_EQ(jsonl.err, "");
  std::istringstream lines(jsonl.out);
  std::vector<std::uint64_t> starts;
  for (std::string line; std::getline(lines, line);) {
    const QJsonObject a = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    const std::size_t i = starts.size();
    ASSERT_LT(i, frames.size());
    EXPECT_EQ(a["decoder"].toString(), "uart");
    EXPECT_EQ(a["class"].toString(), "rx-data");
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", kBytes[i]);
    EXPECT_EQ(a["texts"].toArray(), QJsonArray{hex});
    const auto start = static_cast<std::uint64_t>(a["start_sample"].toInteger());
    const auto end = static_cast<std::uint64_t>(a["end_sample"].toInteger());
    // From the first data bit of the frame to its stop bit.
    EXPECT_GE(start, frames[i].Start + 16);
    EXPECT_LE(start, frames[i].Start + 19);
    EXPECT_GT(end, frames[i].Start + 8 * 17);
    EXPECT_LE(end, frames[i].End);
    // Exact seconds: 500 ns a sample.
    EXPECT_EQ(a["start_s"].toString().toStdString(),
              "0.000" + std::to_string(start * 5).insert(0, 4 - std::to_string(start * 5).size(), '0'));
    starts.push_back(start);
  }
  ASSERT_EQ(starts.size(), kBytes.size());

  const Outcome text = Cli(decode);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  ASSERT_EQ(Lines(text.out), 3);
  // Decoder, channel and option ids and classes are taken in any case.
  const Outcome upper =
      Cli({"decode", file, "-P", "UART:RX=ch3:BaudRate=115200", "-A", "Uart=RX-DATA"});
  EXPECT_EQ(upper.exitCode, 0) << upper.err;
  EXPECT_EQ(upper.out, text.out);
  EXPECT_NE(text.out.find(" uart rx-data: 4B\n"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.rfind("0.0000", 0), 0u) << text.out;

  std::vector<std::string> csv = decode;
  csv.insert(csv.end(), {"--format", "csv", "-o", Path("out.csv")});
  ASSERT_EQ(Cli(csv).exitCode, 0);
  const std::string written = Contents(Path("out.csv"));
  EXPECT_EQ(written.rfind("decoder,class,start_sample,end_sample,start_s,end_s,texts\n"
                          "uart,rx-data," + std::to_string(starts[0]) + ",", 0),
            0u)
      << written;
  EXPECT_EQ(Lines(written), 4);

  // The output is never replaced without --force.
  const Outcome again = Cli(csv);
  EXPECT_EQ(again.exitCode, 2);
  EXPECT_EQ(Lines(again.err), 1);
  EXPECT_EQ(Contents(Path("out.csv")), written);
  csv.push_back("--force");
  csv[csv.size() - 4] = "text";
  EXPECT_EQ(Cli(csv).exitCode, 0);
  EXPECT_EQ(Contents(Path("out.csv")), text.out);

  // Without -A the decoder's classes all come.
  const Outcome all = Cli({"decode", file, "-P", "uart:rx=ch3"});
  EXPECT_EQ(Lines(all.out), 3 * 11) << "start, 8 bits, byte, stop";
}

TEST_F(CliDecode, EachDashPIsAStackOfItsOwn) {
  const std::string file = Put("mixed.kvx", MixedFile());

  // Two stacks read ch3, the second writing the bytes as ASCII: the same decoder in two places
  // is numbered in the order of -P, and -A, naming the decoder id, applies to both. At the same
  // start the first stack's annotation comes first.
  const Outcome twice = Cli({"decode", file, "-P", "uart:rx=ch3", "-P", "uart:rx=ch3:format=ascii",
                             "-A", "uart=rx-data"});
  ASSERT_EQ(twice.exitCode, 0) << twice.err;
  std::vector<std::string> shown;  // each line without its times
  std::istringstream lines(twice.out);
  for (std::string line; std::getline(lines, line);) shown.push_back(line.substr(line.find(' ') + 1));
  EXPECT_EQ(shown, (std::vector<std::string>{"uart-1 rx-data: 4B", "uart-2 rx-data: K",
                                             "uart-1 rx-data: 6F", "uart-2 rx-data: o",
                                             "uart-1 rx-data: 72", "uart-2 rx-data: r"}));

  // Without -A every decoder of every stack reports, the stacked one too, each exactly as in a
  // run of its stack alone; the stacks' lines merged in order of their start.
  const auto jsonl = [&](std::vector<std::string> options) {
    std::vector<std::string> arguments{"decode", file, "--format", "jsonl"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const Outcome outcome = Cli(arguments);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    return outcome.out;
  };
  const std::string uart = jsonl({"-P", "uart:rx=ch3"});
  const std::string i2c = jsonl({"-P", "i2c:scl=ch5:sda=ch6,eeprom24xx"});
  const std::string both = jsonl({"-P", "uart:rx=ch3", "-P", "i2c:scl=ch5:sda=ch6,eeprom24xx"});
  EXPECT_EQ(LinesOf(both, "uart"), LinesOf(uart, "uart"));
  EXPECT_EQ(LinesOf(both, "i2c"), LinesOf(i2c, "i2c"));
  EXPECT_EQ(LinesOf(both, "eeprom24xx"), LinesOf(i2c, "eeprom24xx"));
  EXPECT_EQ(LinesOf(uart, "uart").size(), 3u * 11);
  EXPECT_FALSE(LinesOf(i2c, "i2c").empty());
  EXPECT_FALSE(LinesOf(i2c, "eeprom24xx").empty());
  EXPECT_EQ(Lines(both),
            Lines(uart) + static_cast<long>(LinesOf(i2c, "i2c").size() +
                                            LinesOf(i2c, "eeprom24xx").size()));
  std::istringstream merged(both);
  std::int64_t previous = -1;
  for (std::string line; std::getline(merged, line);) {
    const std::int64_t start =
        QJsonDocument::fromJson(QByteArray::fromStdString(line))["start_sample"].toInteger();
    EXPECT_LE(previous, start) << line;
    previous = start;
  }

  // -A still narrows to the decoders it names.
  EXPECT_EQ(jsonl({"-P", "uart:rx=ch3", "-P", "i2c:scl=ch5:sda=ch6,eeprom24xx", "-A",
                   "eeprom24xx"}),
            [&] {
              std::string kept;
              for (const std::string& line : LinesOf(i2c, "eeprom24xx")) kept += line + "\n";
              return kept;
            }());
}

TEST_F(CliDecode, StacksDecodeAsSigrokCliDecodesThem) {
  if (!OnPath("sigrok-cli")) GTEST_SKIP() << "sigrok-cli is not installed (scripts/setup installs it)";
  const std::string file = Put("mixed.kvx", MixedFile());
  ASSERT_EQ(Cli({"export", file, "--format", "sr"}).exitCode, 0);
  const std::vector<std::string> stacks{"-P", "uart:rx=ch3",
                                        "-P", "uart:rx=ch3:format=ascii",
                                        "-P", "i2c:scl=ch5:sda=ch6,eeprom24xx"};

  // sigrok-cli's lines are START-END INSTANCE: TEXT, every instance numbered (i2c-1).
  std::vector<std::string> arguments{"decode", file, "--format", "jsonl"};
  arguments.insert(arguments.end(), stacks.begin(), stacks.end());
  const Outcome ours = Cli(arguments);
  ASSERT_EQ(ours.exitCode, 0) << ours.err;
  std::vector<std::string> ourLines;
  std::istringstream lines(ours.out);
  for (std::string line; std::getline(lines, line);) {
    const QJsonObject a = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    std::string name = a["decoder"].toString().toStdString();
    if (name.find('-') == std::string::npos) name += "-1";
    const QJsonArray texts = a["texts"].toArray();
    ourLines.push_back(std::to_string(a["start_sample"].toInteger()) + "-" +
                       std::to_string(a["end_sample"].toInteger()) + " " + name + ": " +
                       (texts.isEmpty() ? "" : texts[0].toString().toStdString()));
  }

  std::vector<std::string> theirArguments{"-i", Path("mixed.sr"), "--protocol-decoder-samplenum"};
  theirArguments.insert(theirArguments.end(), stacks.begin(), stacks.end());
  const Outcome theirs = RunProgram(theirArguments, {{}, "sigrok-cli"});
  ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
  std::vector<std::string> theirLines;
  std::istringstream their(theirs.out);
  for (std::string line; std::getline(their, line);) theirLines.push_back(line);

  // sigrok-cli writes each stack's annotations as they come; ours are merged by start.
  std::ranges::sort(ourLines);
  std::ranges::sort(theirLines);
  EXPECT_EQ(ourLines, theirLines);
  for (const char* instance : {" uart-1: ", " uart-2: ", " i2c-1: ", " eeprom24xx-1: "})
    EXPECT_TRUE(std::ranges::any_of(ourLines, [&](const std::string& line) {
      return line.find(instance) != std::string::npos;
    })) << instance;
}

TEST_F(CliDecode, RefusalsGetOneLineAndTheirExitStatus) {
  const std::string file = Put("uart.kvx", UartFile());
  const std::string noTimeBase = Put("f7.kvx", UartFile(nullptr, 7));
  Header none;
  none.count = 0;
  const std::string empty = Put("empty.kvx", CaptureFile(none, {}));
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {{"decode", file}, 2, "-P DECODER is needed"},
      {{"decode", file, "-P", "uatr:rx=ch1"}, 2, "unknown decoder 'uatr' (closest: uart; see korvex-cli decode --help)"},
      {{"decode", file, "-P", "i2c:scl=ch1"}, 2, "i2c needs its channel 'sda'"},
      {{"decode", file, "-P", "uart:rx=ch0"}, 2, "uart channel 'rx' must be one of ch1..ch8, not 'ch0'"},
      {{"decode", file, "-P", "uart:rx=d1"}, 2, "uart channel 'rx' must be one of ch1..ch8, not 'd1'"},
      {{"decode", file, "-P", "uart:rx=ch1:baud=9600"}, 2, "uart has no option 'baud'"},
      {{"decode", file, "-P", "uart:rx=ch1:baudrate=9k6"}, 2,
       "uart option 'baudrate' must be an integer, not '9k6'"},
      {{"decode", file, "-P", "uart:rx=ch1:parity=maybe"}, 2,
       "uart option 'parity' must be one of none, odd, even"},
      {{"decode", file, "-P", "uart:rx=ch1", "-A", "uart=rx-bytes"}, 2,
       "uart has no annotation class or row 'rx-bytes'"},
      {{"decode", file, "-P", "uart:rx=ch1", "-A", "spi"}, 2, "-A names 'spi'"},
      {{"decode", file, "-P", "uart:rx=ch1", "-P", "uart:rx=ch2", "-A", "uart-2=rx-data"}, 2,
       "-A names 'uart-2', the output's name for one of the uart decoders; -A takes the "
       "decoder id (uart)"},
      {{"decode", file, "-P", "uart:rx=ch1", "-P", "eeprom24xx"}, 2,
       "eeprom24xx decodes the output of another decoder"},
      {{"decode", file, "-P", "uart:rx=ch1", "-P", "i2c:scl=ch1"}, 2,
       "i2c needs its channel 'sda'"},
      {{"decode", file, "-P", "uart:rx=ch1:tx=ch1"}, 2, "ch1 is assigned twice to uart"},
      {{"decode", file, "-P", "uart:rx=ch1", "--format", "xml"}, 2, "--format must be text"},
      {{"decode", Path("missing.kvx"), "-P", "uart:rx=ch1"}, 1, "missing.kvx"},
      {{"decode", noTimeBase, "-P", "uart:rx=ch1"}, 1, "unknown frequency index 7"},
      {{"decode", empty, "-P", "uart:rx=ch1"}, 1, "empty.kvx holds no samples"},
      {{"decode", file, "-P", "uart:rx=ch1:baudrate=0"}, 1, "uart does not start with Baud rate 0"},
      {{"export", noTimeBase, "--format", "sr"}, 1, "no time base"},
      {{"export", file, "--format", "sr", "-o", "-"}, 2, "give the session file a name"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Cli(c.arguments);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.says << ": " << outcome.err;
    EXPECT_EQ(Lines(outcome.err), 1) << outcome.err;
    EXPECT_EQ(outcome.err.rfind("korvex-cli: " + c.arguments[0] + ": ", 0), 0u) << outcome.err;
    EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.out, "") << c.says;
  }
}

// A decoder that fails part way: what it decoded before and what the others decoded is
// written, one line says which decoder failed, where and why, and the exit status is 1.
TEST_F(CliDecode, ADecoderFailingPartWayKeepsWhatWasDecoded) {
  SignalComposer composer;
  for (int i = 0; i < 400; ++i) {  // rising edges on ch5 at 20, 60, ... 15980
    composer.Set(4, i % 2 == 1);
    composer.Hold(20);
  }
  const std::string file = Put("edges.kvx", CaptureFile({}, composer.Samples()));
  const SpawnOptions faulty{{"SIGROKDECODE_DIR=" KORVEX_TEST_DECODERS}, KORVEX_CLI_PATH};
  const Outcome whole = RunProgram(
      {"decode", file, "-P", "korvex_fault:data=ch5:fail_at=100000", "-o", Path("whole.txt")},
      faulty);
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  const std::string all = Contents(Path("whole.txt"));
  EXPECT_EQ(Lines(all), 200);

  const Outcome failed = RunProgram({"decode", file, "-P", "korvex_fault:data=ch5:fail_at=4000",
                                     "-P", "korvex_fault:data=ch5:fail_at=100000", "-A", "korvex_fault",
                                     "--format", "jsonl", "-o", Path("failed.jsonl")},
                                    faulty);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.err,
            "korvex-cli: decode: korvex_fault-1 failed at sample 4020: RuntimeError: fault "
            "injected at sample 4020\n");
  const std::string written = Contents(Path("failed.jsonl"));
  EXPECT_EQ(LinesOf(written, "korvex_fault-1").size(), 100u) << "the edges before 4020";
  EXPECT_EQ(LinesOf(written, "korvex_fault-2").size(), 200u) << "the other stack to the end";
}

// The stacked case of the same: the lower decoder's annotations are all written, the upper's
// up to its failure. A decoder the library cannot load is no failure part way: nothing runs.
TEST_F(CliDecode, AFailingStackedDecoderKeepsTheLowerOnesAnnotations) {
  SignalComposer composer(0xFF);
  std::vector<std::uint8_t> bytes(40, 0x55);
  AppendUart(composer, 0, 2e6 / 115200, bytes, 40);
  const std::string file = Put("uart.kvx", CaptureFile({}, composer.Samples()));
  const SpawnOptions fixtures{{"SIGROKDECODE_DIR=" KORVEX_TEST_DECODERS}, KORVEX_CLI_PATH};
  const Outcome failed = RunProgram(
      {"decode", file, "-P", "uart:rx=ch1,korvex_stacked_fault:fail_after=30", "-A",
       "uart=rx-data,korvex_stacked_fault"},
      fixtures);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(Lines(failed.err), 1) << failed.err;
  EXPECT_NE(failed.err.find("korvex-cli: decode: korvex_stacked_fault failed at sample "),
            std::string::npos)
      << failed.err;
  EXPECT_NE(failed.err.find(": RuntimeError: fault injected after 30 bytes\n"), std::string::npos)
      << failed.err;
  EXPECT_EQ(std::ranges::count_if(Split(failed.out), [](const std::string& line) {
              return line.find(" uart rx-data: 55") != std::string::npos;
            }),
            40);
  EXPECT_EQ(std::ranges::count_if(Split(failed.out), [](const std::string& line) {
              return line.find(" korvex_stacked_fault byte: 55") != std::string::npos;
            }),
            30);

  const Outcome broken =
      RunProgram({"decode", file, "-P", "korvex_broken:data=ch1", "-o", Path("out.txt")}, fixtures);
  EXPECT_EQ(broken.exitCode, 1) << broken.err;
  EXPECT_EQ(Lines(broken.err), 1) << broken.err;
  EXPECT_NE(broken.err.find("decoder 'korvex_broken' cannot be loaded"), std::string::npos)
      << broken.err;
  EXPECT_FALSE(fs::exists(Path("out.txt")));
}

// SPI flash commands with cc1101 stacked on SPI without its MISO: cc1101 fails (in Debian's
// decoder it raises an error it never defined), SPI's annotations are all written, as sigrok-cli
// writes them.
TEST_F(CliDecode, AnUpperDecoderFailingKeepsSpiAsSigrokCliDoes) {
  SignalComposer composer;
  composer.Set(2, true);
  const std::vector<std::vector<std::uint8_t>> commands{
      {0x9F, 0x00, 0x00, 0x00}, {0x05, 0x00}, {0x06}, {0x03, 0x00, 0x10, 0x00, 0x00, 0x00}};
  for (const std::vector<std::uint8_t>& command : commands)
    AppendSpi(composer, {0, 1, 7, 2}, 4, command, std::vector<std::uint8_t>(command.size(), 0));
  const std::string file = Put("flash.kvx", CaptureFile({}, composer.Samples()));
  const Outcome spi = Cli({"decode", file, "-P", "spi:clk=ch1:mosi=ch2:cs=ch3"});
  ASSERT_EQ(spi.exitCode, 0) << spi.err;
  const Outcome stacked = Cli({"decode", file, "-P", "spi:clk=ch1:mosi=ch2:cs=ch3,cc1101"});
  EXPECT_EQ(stacked.exitCode, 1);
  EXPECT_EQ(Lines(stacked.err), 1) << stacked.err;
  EXPECT_EQ(stacked.err.rfind("korvex-cli: decode: cc1101 failed at sample ", 0), 0u)
      << stacked.err;
  EXPECT_NE(stacked.err.find(": NameError: name 'ChannelError' is not defined\n"),
            std::string::npos)
      << stacked.err;
  std::vector<std::string> spiLines;
  for (const std::string& line : Split(stacked.out))
    if (line.find(" spi ") != std::string::npos) spiLines.push_back(line);
  EXPECT_EQ(spiLines, Split(spi.out));
  EXPECT_EQ(std::ranges::count_if(spiLines, [](const std::string& line) {
              return line.find(" spi mosi-data: ") != std::string::npos;
            }),
            13);

  if (!OnPath("sigrok-cli")) GTEST_SKIP() << "sigrok-cli is not installed (scripts/setup installs it)";
  ASSERT_EQ(Cli({"export", file, "--format", "sr"}).exitCode, 0);
  const Outcome theirs =
      RunProgram({"-i", Path("flash.sr"), "--protocol-decoder-samplenum", "-P",
                  "spi:clk=ch1:mosi=ch2:cs=ch3,cc1101"},
                 {{}, "sigrok-cli"});
  std::vector<std::string> theirSpi;
  for (const std::string& line : Split(theirs.out))
    if (line.find(" spi-1: ") != std::string::npos) theirSpi.push_back(line);
  const Outcome ours = Cli({"decode", file, "-P", "spi:clk=ch1:mosi=ch2:cs=ch3,cc1101", "--format",
                            "jsonl"});
  std::vector<std::string> ourSpi;
  for (const std::string& line : LinesOf(ours.out, "spi")) {
    const QJsonObject a = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
    ourSpi.push_back(std::to_string(a["start_sample"].toInteger()) + "-" +
                     std::to_string(a["end_sample"].toInteger()) + " spi-1: " +
                     a["texts"][0].toString().toStdString());
  }
  std::ranges::sort(ourSpi);
  std::ranges::sort(theirSpi);
  EXPECT_FALSE(theirSpi.empty());
  EXPECT_EQ(ourSpi, theirSpi);
}

// The output is written into a new file beside its place, unnamed where the file system allows
// it, and put there whole at the end: a decode that is interrupted leaves neither the file nor a
// part of it, nor any other file.
TEST_F(CliDecode, AnInterruptedDecodeLeavesNoFile) {
  Header header;
  header.count = 0;  // the count of a file this large does not fit its field
  const std::string file = Put("random.kvx", CaptureFile(header, RandomSamples(1048576, 5)));
  Process process = Spawn({"decode", file, "-P", "timing:data=ch1", "-o", Path("out.txt")});
  // The new file is there when decoding starts, long before the million samples are decoded.
  ASSERT_TRUE(WaitForOpenFile(
      process.pid,
      [&](const std::string& open) {
        return open.rfind(dir_.string() + "/", 0) == 0 && open != file;
      },
      std::chrono::minutes(1)));
  ::kill(process.pid, SIGINT);
  EXPECT_EQ(Wait(process.pid), -1) << "ended by the signal";
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"random.kvx"});
  // Its help says so, with the status the shell then reports.
  std::string help = Cli({"decode", "--help"}).out;
  std::replace(help.begin(), help.end(), '\n', ' ');
  EXPECT_NE(help.find("SIGINT and SIGTERM end it at once, leaving no part of OUT behind; the exit "
                      "status is then 130 or 143."),
            std::string::npos)
      << help;
}

// Output that cannot be written ends the decode at once, from inside the run, with one line.
TEST_F(CliDecode, OutputThatCannotBeWrittenEndsTheDecode) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  Header header;
  header.count = 0;
  const std::string file = Put("random.kvx", CaptureFile(header, RandomSamples(1048576, 6)));
  const Outcome full = RunProgram(
      {"-c", std::string(KORVEX_CLI_PATH) + " decode '" + file + "' -P timing:data=ch1 >/dev/full"},
      {{}, "sh"});
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_EQ(full.err, "korvex-cli: decode: cannot write to standard output\n");
}

TEST_F(CliDecode, DecodersListedForPeopleAndAsJson) {
  const Outcome text = Cli({"decoders"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("\nuart  Universal Asynchronous Receiver/Transmitter: "), std::string::npos);
  EXPECT_NE(text.out.find("  option baudrate=115200 (an integer): Baud rate\n"),
            std::string::npos);
  EXPECT_NE(text.out.find("\ni2c  Inter-Integrated Circuit: "), std::string::npos);

  const Outcome json = Cli({"decoders", "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const QJsonArray list = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).array();
  EXPECT_GT(list.size(), 100);
  QJsonObject i2c;
  for (const QJsonValue& d : list)
    if (d["id"] == "i2c") i2c = d.toObject();
  ASSERT_FALSE(i2c.isEmpty());
  EXPECT_EQ(i2c["required_channels"].toArray().size(), 2);
  EXPECT_EQ(i2c["required_channels"][0]["id"], "scl");
  EXPECT_EQ(i2c["inputs"], QJsonArray{"logic"});
  QJsonObject format;
  for (const QJsonValue& o : i2c["options"].toArray())
    if (o["id"] == "address_format") format = o.toObject();
  EXPECT_EQ(format["type"], "text");
  EXPECT_EQ(format["default"], "shifted");
  EXPECT_EQ(format["values"].toArray().size(), 2);
}

TEST_F(CliDecode, SessionFileReadBackBySigrokCli) {
  if (!OnPath("sigrok-cli")) GTEST_SKIP() << "sigrok-cli is not installed (scripts/setup installs it)";
  const Bytes samples = RandomSamples(5000, 3);
  Header header;
  header.frequency = 2;
  const std::string file = Put("run.kvx", CaptureFile(header, samples));
  ASSERT_EQ(Cli({"export", file, "--format", "sr"}).exitCode, 0);
  const std::string session = Path("run.sr");
  ASSERT_TRUE(fs::exists(session));
  const Outcome exists = Cli({"export", file, "--format", "sr"});
  EXPECT_EQ(exists.exitCode, 2) << "not over the existing session file";

  const Outcome read = RunProgram({"-i", session, "-O", "csv"}, {{}, "sigrok-cli"});
  ASSERT_EQ(read.exitCode, 0) << read.err;
  EXPECT_NE(read.out.find("; Channels (8/8): ch1, ch2, ch3, ch4, ch5, ch6, ch7, ch8\n"),
            std::string::npos);
  EXPECT_NE(read.out.find("; Samplerate: 20 kHz\n"), std::string::npos);
  Bytes back;
  std::istringstream lines(read.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.size() != 15 || line[1] != ',') continue;
    std::uint8_t sample = 0;
    for (int k = 0; k < 8; ++k)
      sample = static_cast<std::uint8_t>(sample << 1 | (line[2 * k] == '1'));
    back.push_back(sample);
  }
  EXPECT_TRUE(back == samples) << back.size();
}

}  // namespace
}  // namespace kvx::testing
