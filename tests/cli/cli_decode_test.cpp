// korvex-cli decoders, decode and export --format sr run as processes on capture files composed
// sample by sample: decoded bytes and their sample ranges in each format, output files, every
// refusal with its exit status, a decoder failing part way, and session files read back by
// sigrok-cli.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <sstream>

#include "cli/capture_files.h"
#include "decode/composed_signals.h"

namespace kvx::testing {
namespace {

namespace fs = std::filesystem;

using CliDecode = CliFolder;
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

  // Without -A the top decoder's classes all come.
  const Outcome all = Cli({"decode", file, "-P", "uart:rx=ch3"});
  EXPECT_EQ(Lines(all.out), 3 * 11) << "start, 8 bits, byte, stop";
}

TEST_F(CliDecode, RefusalsGetOneLineAndTheirExitStatus) {
  const std::string file = Put("uart.kvx", UartFile());
  const std::string noTimeBase = Put("f7.kvx", UartFile(nullptr, 7));
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {{"decode", file}, 2, "-P DECODER is needed"},
      {{"decode", file, "-P", "uatr:rx=ch1"}, 2, "unknown decoder 'uatr' (closest: uart)"},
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
      {{"decode", file, "-P", "uart:rx=ch1", "--format", "xml"}, 2, "--format must be text"},
      {{"decode", Path("missing.kvx"), "-P", "uart:rx=ch1"}, 1, "missing.kvx"},
      {{"decode", noTimeBase, "-P", "uart:rx=ch1"}, 1, "unknown frequency index 7"},
      {{"decode", file, "-P", "uart:rx=ch1:baudrate=0"}, 1, "ZeroDivisionError"},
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

TEST_F(CliDecode, ADecoderFailingPartWayWritesNothing) {
  SignalComposer composer;
  for (int i = 0; i < 400; ++i) {
    composer.Set(4, i % 2 == 1);
    composer.Hold(20);
  }
  const std::string file = Put("edges.kvx", CaptureFile({}, composer.Samples()));
  const SpawnOptions faulty{{"SIGROKDECODE_DIR=" KORVEX_TEST_DECODERS}, KORVEX_CLI_PATH};
  const Outcome whole = RunProgram(
      {"decode", file, "-P", "korvex_fault:data=ch5:fail_at=100000", "-o", Path("whole.txt")},
      faulty);
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  EXPECT_EQ(Lines(Contents(Path("whole.txt"))), 200);

  const Outcome failed = RunProgram(
      {"decode", file, "-P", "korvex_fault:data=ch5:fail_at=4000", "-o", Path("failed.txt")},
      faulty);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(Lines(failed.err), 1) << failed.err;
  EXPECT_NE(failed.err.find("fault injected at sample 4020"), std::string::npos) << failed.err;
  EXPECT_FALSE(fs::exists(Path("failed.txt")));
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
