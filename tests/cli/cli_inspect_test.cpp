// korvex-cli info and verify run as a process on capture files composed byte by byte.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/capture_files.h"
#include "support/unprivileged.h"

namespace kvx::testing {
namespace {

namespace fs = std::filesystem;

using CliFiles = CliFolder;

// Four files go to one info --json run: a sound one with a known frequency and an edge trigger, a
// sound one with unknown frequency and mode, one with a bad check byte, and one shorter than a
// header.
TEST_F(CliFiles, InfoReportsEveryFileAndItsJsonParses) {
  // Frequency index 1 is reported as 200kHz, a sample every 5000 ns, and mode 1 as Auto EDGE; edge
  // 4 is a zero-based channel index, printed as channel 5 rising.
  Header edge;
  edge.frequency = 1;
  edge.mode = 1;
  edge.levels[4] = 1;
  edge.edge = 4;
  // 2048 samples plus the 14-byte header make size_bytes 2062, while the count field, left at
  // Header's default, reads 1024; info reports both as they are.
  const std::string sound = Put("sound.kvx", CaptureFile(edge, RandomSamples(2048, 1)));
  // Index 7 and mode 9 have no names, so their derived fields come out as JSON null and the
  // trigger as unknown (9); a count of 999 over 10 samples still leaves the file sound.
  Header odd;
  odd.count = 999;
  odd.frequency = 7;
  odd.mode = 9;
  odd.levels = {5, 0, 1, 0, 0, 0, 0, 0};
  const std::string strange = Put("odd.kvx", CaptureFile(odd, RandomSamples(10, 2)));
  // Flipping one bit of byte 500 in a 1024-sample file of 1038 bytes breaks the check byte, giving
  // not sound.
  Bytes damaged = CaptureFile(Header{}, RandomSamples(1024, 3));
  damaged[500] ^= 0x10;
  const std::string unsound = Put("bad.kvx", damaged);
  // Ten zero bytes are fewer than the 14 a capture file needs, giving too short.
  const std::string tiny = Put("short.kvx", Bytes(10, 0));

  // Status 1 because two files are not sound; in JSON their problems go inside their objects, so
  // standard error stays empty.
  const Outcome json = Cli({"info", "--json", sound, strange, unsound, tiny});
  EXPECT_EQ(json.exitCode, 1);
  EXPECT_EQ(json.err, "");
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
  ASSERT_TRUE(document.isArray());
  const QJsonArray files = document.array();
  ASSERT_EQ(files.size(), 4);

  const QJsonObject a = files[0].toObject();
  EXPECT_EQ(a["file"].toString().toStdString(), sound);
  EXPECT_TRUE(a["sound"].toBool());
  EXPECT_TRUE(a["problem"].isNull());
  EXPECT_EQ(a["size_bytes"].toInteger(), 2062);
  EXPECT_EQ(a["sample_count_field"].toInteger(), 1024);
  EXPECT_EQ(a["samples"].toInteger(), 2048);
  EXPECT_EQ(a["frequency_index"].toInteger(), 1);
  EXPECT_EQ(a["frequency"].toString(), "200kHz");
  EXPECT_EQ(a["sample_period_ns"].toInteger(), 5000);
  // 2048 samples at 5000 ns each give 10240000 ns, the 10.240 ms of the text report below.
  EXPECT_EQ(a["duration_ns"].toInteger(), 2048 * 5000);
  EXPECT_EQ(a["trigger_mode"].toInteger(), 1);
  EXPECT_EQ(a["trigger_mode_name"].toString(), "Auto EDGE");
  EXPECT_EQ(a["trigger"].toString(), "Auto EDGE: channel 5 rising");
  EXPECT_EQ(a["trigger_levels"].toArray(), (QJsonArray{0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(a["edge_channel_index"].toInteger(), 4);

  const QJsonObject b = files[1].toObject();
  EXPECT_TRUE(b["sound"].toBool());
  EXPECT_EQ(b["sample_count_field"].toInteger(), 999);
  EXPECT_EQ(b["samples"].toInteger(), 10);
  EXPECT_EQ(b["frequency_index"].toInteger(), 7);
  EXPECT_TRUE(b["frequency"].isNull());
  EXPECT_TRUE(b["sample_period_ns"].isNull());
  EXPECT_TRUE(b["duration_ns"].isNull());
  EXPECT_TRUE(b["trigger_mode_name"].isNull());
  EXPECT_EQ(b["trigger"].toString(), "unknown (9)");
  EXPECT_EQ(b["trigger_levels"].toArray()[0].toInteger(), 5);

  // Files that are not sound keep their size and a problem but carry no sample fields.
  for (const auto& [index, size, problem] :
       {std::tuple{2, 1038, "not sound"}, std::tuple{3, 10, "too short"}}) {
    const QJsonObject c = files[index].toObject();
    EXPECT_FALSE(c["sound"].toBool()) << index;
    EXPECT_EQ(c["size_bytes"].toInteger(), size) << index;
    EXPECT_TRUE(c["problem"].toString().startsWith(QLatin1String(problem))) << index;
    EXPECT_FALSE(c.contains("samples")) << index;
  }

  // One sound file on its own exits 0.
  const Outcome text = Cli({"info", sound});
  EXPECT_EQ(text.exitCode, 0);
  EXPECT_EQ(text.out, sound + "\n"
                              "  sound:         yes\n"
                              "  sample count:  1024\n"
                              "  samples:       2048\n"
                              "  frequency:     200kHz (a sample every 5000 ns)\n"
                              "  duration:      10.240 ms\n"
                              "  trigger:       Auto EDGE: channel 5 rising\n");
  // In text, an unknown frequency also makes the duration unknown, and each file's report is
  // separated from the next by a blank line.
  const Outcome unknown = Cli({"info", strange, unsound});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.out.find("  frequency:     unknown (7)\n  duration:      unknown\n"), std::string::npos);
  // What it holds goes to standard output; why it lets the work down, as one line, to error.
  EXPECT_EQ(unknown.err, "korvex-cli: info: " + unsound + ": not sound (its check byte does not match)\n");
  EXPECT_NE(unknown.out.find("  trigger:       unknown (9)\n\n" + unsound + "\n  sound:         no, not sound"),
            std::string::npos)
      << unknown.out;
}

// A missing file and a directory are each named on standard error, and the sound file after them
// is still reported.
TEST_F(CliFiles, InfoReportsAFileItCannotReadAndGoesOnWithStatus1) {
  const std::string sound = Put("sound.kvx", CaptureFile(Header{}, RandomSamples(1024, 4)));
  fs::create_directory(dir_ / "folder.kvx");
  const std::tuple<std::string, std::string> unreadable[] = {
      {Path("absent.kvx"), "missing (no such file)"},
      {Path("folder.kvx"), "unreadable (Is a directory)"}};
  for (const auto& [bad, problem] : unreadable) {
    const Outcome text = Cli({"info", bad, sound});
    EXPECT_EQ(text.exitCode, 1) << bad;
    EXPECT_EQ(text.err, "korvex-cli: info: " + bad + ": " + problem + "\n");
    EXPECT_EQ(text.out.rfind(sound + "\n  sound:         yes\n", 0), 0u);  // the rest is reported

    // In JSON the file keeps its place, as an object that says what went wrong.
    const Outcome json = Cli({"info", "--json", bad, sound});
    EXPECT_EQ(json.exitCode, 1) << bad;
    EXPECT_EQ(json.err, "");
    const QJsonArray files = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).array();
    ASSERT_EQ(files.size(), 2) << json.out;
    // The object must equal these three keys exactly, so no size or sample fields appear for a
    // file that could not be read.
    EXPECT_EQ(files[0].toObject(),
              (QJsonObject{{"file", QString::fromStdString(bad)},
                           {"sound", false},
                           {"problem", QString::fromStdString(problem)}}));
    EXPECT_TRUE(files[1].toObject()["sound"].toBool());
  }
}

// verify prints nothing for sound files, including a header with no samples, and one line on
// standard error for each bad file.
TEST_F(CliFiles, VerifyIsSilentForSoundFilesAndNamesEachBadOne) {
  const std::string sound = Put("sound.kvx", CaptureFile(Header{}, RandomSamples(1024, 5)));
  const std::string empty = Put("empty.kvx", CaptureFile(Header{}, {}));
  const Outcome good = Cli({"verify", sound, empty});
  EXPECT_EQ(good.exitCode, 0);
  EXPECT_EQ(good.out + good.err, "");

  Bytes damaged = CaptureFile(Header{}, RandomSamples(64, 6));
  // The last byte is the check byte, so flipping its low bit makes the file unsound.
  damaged.back() ^= 1;
  const std::string unsound = Put("bad.kvx", damaged);
  const std::string tiny = Put("short.kvx", Bytes{0, 0, 0, 0});
  const std::string one = Put("one.kvx", Bytes{0});
  fs::create_directory(dir_ / "folder.kvx");
  { std::ofstream huge(dir_ / "huge.kvx"); }
  // 1048576 + 15 = 1048591 bytes, one past the 1048590 limit (1048576 plus the 14-byte header)
  // that the message names.
  fs::resize_file(dir_ / "huge.kvx", 1048576 + 15);
  const Outcome bad = Cli({"verify", sound, unsound, tiny, one, Path("huge.kvx"), Path("folder.kvx"),
                           Path("absent.kvx")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.out, "");
  const std::string prefix = "korvex-cli: verify: ";
  // Messages follow the order of the arguments, and the sound file adds none.
  EXPECT_EQ(bad.err, prefix + unsound + ": not sound (its check byte does not match)\n" +
                         prefix + tiny + ": too short (4 bytes; a capture file has at least 14)\n" +
                         prefix + one + ": too short (1 byte; a capture file has at least 14)\n" +
                         prefix + Path("huge.kvx") + ": too large (over 1048590 bytes)\n" +
                         prefix + Path("folder.kvx") + ": unreadable (Is a directory)\n" +
                         prefix + Path("absent.kvx") + ": missing (no such file)\n");
}

// Every command that reads a capture says why it cannot, in the system's words, as it does for
// an output it cannot write. A file the user may not read needs a user who is not root.
TEST_F(CliFiles, AnInputThatCannotBeReadIsReportedWithTheSystemsReason) {
  // The reads run as an unprivileged user through setpriv, because root would read a 0600 file
  // regardless.
  if (!OnPath("setpriv")) GTEST_SKIP() << "setpriv is not installed, and root would ignore the permissions";
  // 0755 lets that user reach the files in the folder.
  fs::permissions(dir_, fs::perms(0755));
  const std::string secret = Put("secret.kvx", CaptureFile(Header{}, RandomSamples(64, 7)));
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder.kvx");
  const std::pair<std::string, std::string> inputs[] = {
      {secret, "unreadable (Permission denied)"},
      {Path("folder.kvx"), "unreadable (Is a directory)"},
  };
  // Every command that reads a capture; export also names an output, which must not be created
  // when its input cannot be read.
  const std::vector<std::string> commands[] = {{"info"},
                                               {"verify"},
                                               {"export", "-f", "vcd", "-o", Path("out.vcd")},
                                               {"decode", "-P", "uart:rx=ch1"}};
  for (const auto& [input, problem] : inputs) {
    for (std::vector<std::string> arguments : commands) {
      arguments.push_back(input);
      const std::vector<std::string> all = AsUnprivileged(KORVEX_CLI_PATH, arguments);
      const Outcome outcome =
          RunProgram(std::vector<std::string>(all.begin() + 1, all.end()), {{}, all.front()});
      // A message from setpriv itself means privileges could not be dropped, so the test is
      // skipped rather than failed.
      if (outcome.err.find("setpriv") != std::string::npos)
        GTEST_SKIP() << CannotDropPrivilegesText() << ": " << outcome.err;
      EXPECT_EQ(outcome.exitCode, 1) << arguments[0];
      // The message names the command, the input and the system's reason, in the same shape for
      // all four commands.
      EXPECT_EQ(outcome.err, "korvex-cli: " + arguments[0] + ": " + input + ": " + problem + "\n");
    }
  }
  EXPECT_FALSE(fs::exists(Path("out.vcd")));
}

}  // namespace
}  // namespace kvx::testing
