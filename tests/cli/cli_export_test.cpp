// korvex-cli export run as a process on capture files composed byte by byte: VCD read back by
// sigrok-cli, CSV rows, PNG pixels, refusals; and the usage errors and help of every command.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/capture_files.h"

namespace kvx::testing {
namespace {

namespace fs = std::filesystem;

using CliFiles = CliFolder;

// The rows sigrok-cli reads back from a dump, as samples with channel 1 in bit 7.
Bytes SigrokSamples(const std::string& vcd, std::string& samplerate) {
  // Runs sigrok-cli instead of korvex-cli, reading the dump through its vcd input with
  // downsample=5 and printing CSV on stdout; the samplerate it reports is checked against each
  // case's expected rate.
  const Outcome read = RunProgram({"-I", "vcd:downsample=5", "-i", vcd, "-O", "csv"},
                                    {{}, "sigrok-cli"});
  EXPECT_EQ(read.exitCode, 0) << read.err;
  Bytes samples;
  std::istringstream lines(read.out);
  for (std::string line; std::getline(lines, line);) {
    // "META samplerate: " is 17 characters, so the rest of the line is the bare number compared in
    // the test, e.g. "2000000".
    if (line.rfind("META samplerate: ", 0) == 0) samplerate = line.substr(17);
    // A data row is eight single-digit fields and seven commas, 15 characters with a comma second;
    // header and meta lines fail this and are skipped.
    if (line.size() != 15 || line[1] != ',') continue;  // "0,1,0,0,1,0,0,1"
    std::uint8_t sample = 0;
    // Each field shifts in at bit 0 and is pushed up by the later ones, so field 0 ends in bit 7:
    // "1,0,0,0,0,0,0,1" gives 0x81.
    for (int k = 0; k < 8; ++k) sample = static_cast<std::uint8_t>(sample << 1 | (line[2 * k] == '1'));
    samples.push_back(sample);
  }
  return samples;
}

// Each capture goes out as VCD and must come back from sigrok byte for byte; the frequency index
// steps the rate down tenfold, 0 → 2000000 through 3 → 2000.
TEST_F(CliFiles, SigrokReadsEveryExportedSampleBack) {
  if (!OnPath("sigrok-cli")) GTEST_SKIP() << "sigrok-cli is not installed (scripts/setup installs it)";
  struct Case {
    const char* name;
    std::uint8_t frequency;
    Bytes samples;
    const char* samplerate;
  };
  Bytes everyChannelAtOnce;
  // Starts at 0x00 and flips all eight bits on each of 300 samples, so every channel changes at
  // the same time on every sample.
  for (int i = 0; i < 300; ++i) everyChannelAtOnce.push_back(i % 2 ? 0xFF : 0x00);
  const Case cases[] = {
      {"random2MHz", 0, RandomSamples(4096, 7), "2000000"},
      {"random200kHz", 1, RandomSamples(1024, 8), "200000"},
      {"random20kHz", 2, RandomSamples(2048, 9), "20000"},
      {"random2kHz", 3, RandomSamples(1024, 10), "2000"},
      {"constant", 0, Bytes(2048, 0xA5), "2000000"},
      {"single", 2, Bytes{0x3C}, "20000"},
      {"alternating", 1, everyChannelAtOnce, "200000"},
  };
  for (const Case& c : cases) {
    Header header;
    header.frequency = c.frequency;
    // Put writes the composed capture under the fixture's folder and returns its path; the name
    // keeps each case's files apart.
    const std::string capture = Put(std::string(c.name) + ".kvx", CaptureFile(header, c.samples));
    // No -o is given, so the dump is written next to the capture with the .vcd extension, which is
    // the path read back below.
    const Outcome exported = Cli({"export", capture, "--format", "vcd"});
    ASSERT_EQ(exported.exitCode, 0) << c.name << ": " << exported.err;
    std::string samplerate;
    // Exact equality of the byte vectors means a dropped, added or reordered sample fails the
    // case.
    EXPECT_EQ(SigrokSamples(Path(std::string(c.name) + ".vcd"), samplerate), c.samples) << c.name;
    EXPECT_EQ(samplerate, c.samplerate) << c.name;
  }
}

// Frequency index 3 is 2 kHz, so samples are 0.5 ms apart: sample 100 sits at 0.0500 s and sample
// 101 at 0.0505 s.
TEST_F(CliFiles, CsvRowsPerSampleOrPerChange) {
  Bytes samples(1000, 0x00);
  // Bit 0 is channel 8, the last CSV column; samples 100, 200 … 900 are each high for one sample.
  for (std::size_t i = 100; i < 1000; i += 100) samples[i] = 0x01;  // nine one-sample pulses
  Header header;
  header.frequency = 3;
  const std::string capture = Put("pulses.kvx", CaptureFile(header, samples));
  const Outcome all = Cli({"export", capture, "-f", "csv", "-o", "-"});
  EXPECT_EQ(all.exitCode, 0) << all.err;
  // One header row plus one row per sample.
  EXPECT_EQ(Lines(all.out), 1 + 1000);
  // The header (38 characters and a newline) and the first row (23 characters) take 62 characters,
  // so 65 reaches "0.0" of the second time, showing four decimals.
  EXPECT_EQ(all.out.substr(0, 65), "time_s,ch1,ch2,ch3,ch4,ch5,ch6,ch7,ch8\n0.0000,0,0,0,0,0,0,0,0\n0.0");
  // Without -o the rows go to pulses.csv beside the capture, so stdout stays empty.
  const Outcome changes = Cli({"export", capture, "--format", "csv", "--changes-only"});
  EXPECT_EQ(changes.exitCode, 0) << changes.err;
  EXPECT_EQ(changes.out, "");
  const std::string written = Contents(dir_ / "pulses.csv");
  // Header, the first sample's row, then a rise and a fall for each of nine pulses: 1 + 1 + 18.
  EXPECT_EQ(Lines(written), 1 + 1 + 18);
  EXPECT_NE(written.find("\n0.0500,0,0,0,0,0,0,0,1\n0.0505,0,0,0,0,0,0,0,0\n"), std::string::npos);
}

TEST_F(CliFiles, PngOfARangeAtAZoom) {
  // Channel 1 is high on samples 0, 1, 4 and 5 and low on 2 and 3.
  const std::string capture = Put("run.kvx", CaptureFile(Header{}, Bytes{0x80, 0x80, 0x00, 0x00, 0x80, 0x80}));
  const Outcome whole = Cli({"export", capture, "-f", "png"});
  EXPECT_EQ(whole.exitCode, 0) << whole.err;
  EXPECT_EQ(whole.out + whole.err, "");
  const QImage picture(QString::fromStdString(Path("run.png")));
  ASSERT_FALSE(picture.isNull());
  // An 80-pixel label column plus one pixel per step between the six samples; the default height
  // is 663.
  EXPECT_EQ(picture.size(), QSize(80 + 5, 663));
  // Lanes are 72 pixels apart at screen height 768, so channel 1's high level is at 72 / 2 = 36.
  EXPECT_EQ(picture.pixel(80 + 0, 36), 0xFF000000u);   // channel 1 high: black
  // Sample 1 is high like sample 0, so between the levels there is only background.
  EXPECT_EQ(picture.pixel(80 + 1, 60), 0xFFFFFBF0u);   // cream
  EXPECT_EQ(picture.pixel(80 + 0, 24), 0xFFCBE2D8u);   // a separator dot
  EXPECT_EQ(picture.pixel(3, 3), 0xFFEFEFEFu);          // the label column

  const Outcome part = Cli({"export", capture, "-f", "png", "--from", "2", "--to", "4", "--zoom",
                            "8", "--height", "600", "-o", Path("part.png")});
  EXPECT_EQ(part.exitCode, 0) << part.err;
  const QImage zoomed(QString::fromStdString(Path("part.png")));
  // Samples 2 to 4 at zoom 8 give (4 − 2) × 8 = 16 columns; both default pictures here are 105
  // pixels shorter than their screen height, 768 → 663 and 600 → 495.
  EXPECT_EQ(zoomed.size(), QSize(80 + 16, 495));
  // At height 600 lanes are 57 apart and the swing is 45, so channel 1 is high at 28 and low at
  // 73.
  const int low1 = 57 / 2 + 45;  // channel 1's low level at screen height 600
  // Sample 2 is low and spans columns 0–7 at zoom 8.
  EXPECT_EQ(zoomed.pixel(80 + 3, low1), 0xFF000000u);
  EXPECT_EQ(zoomed.pixel(80 + 3, 57 / 2), 0xFFFFFBF0u);
  // Column 0 is sample 2 right after the high sample 1, so the edge is drawn as a full bar between
  // the two levels.
  for (int y = 57 / 2; y <= low1; ++y) EXPECT_EQ(zoomed.pixel(80 + 0, y), 0xFF000000u) << y;
}

// The libraries the dynamic loader reports loading while korvex-cli runs these arguments.
std::string LoadedLibraries(const std::vector<std::string>& arguments) {
  // LD_DEBUG=files makes the glibc dynamic loader log every library it opens on stderr, which is
  // returned for searching.
  const Outcome run = RunProgram(arguments, {{"LD_DEBUG=files"}});
  EXPECT_EQ(run.exitCode, 0) << arguments[0];
  return run.err;
}

// Only the png and sr exports may pull in the GUI library and libsigrok; decode, vcd export and
// info run with Qt Core alone.
TEST_F(CliFiles, OnlyPngAndSessionExportsLoadTheGuiLibraryAndLibsigrok) {
  const std::string capture = Put("run.kvx", CaptureFile(Header{}, RandomSamples(1000, 3)));
  const std::vector<std::vector<std::string>> plain{
      {"decode", capture, "-P", "timing:data=ch1", "-o", Path("timing.txt")},
      {"export", capture, "-f", "vcd"},
      {"info", capture}};
  for (const std::vector<std::string>& arguments : plain) {
    const std::string loaded = LoadedLibraries(arguments);
    EXPECT_NE(loaded.find("libQt6Core.so"), std::string::npos) << arguments[0];
    EXPECT_EQ(loaded.find("libQt6Gui.so"), std::string::npos) << arguments[0];
    EXPECT_EQ(loaded.find("libsigrok.so"), std::string::npos) << arguments[0];
  }
  EXPECT_NE(LoadedLibraries({"export", capture, "-f", "png"}).find("libQt6Gui.so"),
            std::string::npos);
  EXPECT_NE(LoadedLibraries({"export", capture, "-f", "sr"}).find("libsigrok.so"),
            std::string::npos);

  // Without its modules (a copy of the program alone) the rest still works, and the two exports
  // that need one fail with the reason, writing nothing.
  fs::create_directories(dir_ / "alone" / "bin");
  const fs::path program = dir_ / "alone" / "bin" / "korvex-cli";
  // The copy sits in a fresh bin folder, so the png and sr modules beside the built program are
  // not found from it.
  fs::copy_file(KORVEX_CLI_PATH, program);
  const SpawnOptions alone{{}, program.string()};
  const Outcome decoded =
      RunProgram({"decode", capture, "-P", "timing:data=ch1", "-o", Path("alone.txt")}, alone);
  EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
  // Decoding from the lone copy must produce exactly what the full install produced above.
  EXPECT_EQ(Contents(Path("alone.txt")), Contents(Path("timing.txt")));
  const struct {
    const char* Format;
    const char* Error;
    const char* Module;
  } missing[] = {{"png", "korvex-cli: export: cannot draw pictures: ", "korvex-png.so"},
                 {"sr", "korvex-cli: export: cannot write sigrok sessions: ", "korvex-sr.so"}};
  for (const auto& m : missing) {
    const std::string output = Path(std::string("alone.") + m.Format);
    const Outcome refused = RunProgram({"export", capture, "-f", m.Format, "-o", output}, alone);
    EXPECT_EQ(refused.exitCode, 1) << m.Format;
    // rfind at position 0 returning 0 means the error starts with the expected prefix.
    EXPECT_EQ(refused.err.rfind(m.Error, 0), 0u) << refused.err;
    EXPECT_NE(refused.err.find(m.Module), std::string::npos) << refused.err;
    // The refusal is a single line that still names the module it could not load.
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    // A refused export leaves no partial output file behind.
    EXPECT_FALSE(fs::exists(output)) << m.Format;
  }
}

TEST_F(CliFiles, NothingIsOverwrittenWithoutForce) {
  const std::string capture = Put("run.kvx", CaptureFile(Header{}, RandomSamples(100, 11)));
  for (const std::string format : {"vcd", "csv", "png"}) {
    // A planted file named like the default output, holding "keep", must survive an export without
    // --force.
    const std::string out = Put("run." + format, Bytes{'k', 'e', 'e', 'p'});
    const Outcome refused = Cli({"export", capture, "-f", format});
    // An existing output is a usage error, status 2, with one line pointing to --force.
    EXPECT_EQ(refused.exitCode, 2) << format;
    EXPECT_EQ(refused.err, "korvex-cli: export: " + out + " exists (use --force to replace it; see korvex-cli export --help)\n");
    EXPECT_EQ(Contents(out), "keep");
    const Outcome forced = Cli({"export", capture, "-f", format, "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    // With --force the planted contents are replaced.
    EXPECT_NE(Contents(out), "keep");
  }
  // Not even with --force over the capture itself.
  const Outcome itself = Cli({"export", capture, "-f", "vcd", "-o", capture, "--force"});
  // Writing over the input is refused even with --force, with one line of error.
  EXPECT_EQ(itself.exitCode, 2);
  EXPECT_EQ(Lines(itself.err), 1);
  // The capture keeps its size, so it was not truncated or rewritten.
  EXPECT_EQ(fs::file_size(capture), 114u);
}

TEST_F(CliFiles, RefusesWhatItCannotExport) {
  Header unknown;
  // Frequency index 9 has no rate, so no time base exists for VCD or CSV.
  unknown.frequency = 9;
  const std::string noTimeBase = Put("odd.kvx", CaptureFile(unknown, RandomSamples(50, 12)));
  Bytes damaged = CaptureFile(Header{}, RandomSamples(50, 13));
  // Flipping every bit of one byte makes the capture fail its soundness check.
  damaged[20] ^= 0xFF;
  const std::string unsound = Put("bad.kvx", damaged);
  const std::string empty = Put("empty.kvx", CaptureFile(Header{}, {}));
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string message;
  };
  const Case cases[] = {
      {{"export", noTimeBase, "-f", "vcd"}, 1, "unknown frequency index 9"},
      {{"export", noTimeBase, "-f", "csv"}, 1, "unknown frequency index 9"},
      {{"export", unsound, "-f", "csv"}, 1, "not sound"},
      {{"export", empty, "-f", "vcd"}, 1, "holds no samples"},
      {{"export", Path("absent.kvx"), "-f", "vcd"}, 1, "missing (no such file)"},
      {{"export", dir_.string(), "-f", "vcd"}, 1, "unreadable"},
  };
  // Each refusal exits 1 with one line containing its reason.
  for (const Case& c : cases) {
    const Outcome outcome = Cli(c.arguments);
    EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments[1];
    EXPECT_EQ(Lines(outcome.err), 1) << outcome.err;
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
  // The picture of an unknown frequency needs no time base.
  EXPECT_EQ(Cli({"export", noTimeBase, "-f", "png"}).exitCode, 0);
  EXPECT_EQ(fs::directory_iterator(dir_) == fs::directory_iterator(), false);
  // The refused timed exports left no file with the output's name.
  EXPECT_FALSE(fs::exists(dir_ / "odd.vcd"));
  EXPECT_FALSE(fs::exists(dir_ / "bad.csv"));
}

TEST_F(CliFiles, UsageErrorsGiveOneLineAndStatus2) {
  // 32768 samples draw 32767 pixels wide at zoom 1, just within the 32767 limit, so only the
  // listed options push it over.
  const std::string capture = Put("run.kvx", CaptureFile(Header{}, RandomSamples(32768, 14)));
  const std::string out = Path("out.kvx");
  // Each line combines options wrongly or gives a bad value, e.g. an empty range 5..5, --to past
  // the last sample, or --width together with --zoom.
  const std::vector<std::vector<std::string>> wrong = {
      {"info"},
      {"info", "--bogus", capture},
      {"verify"},
      {"export"},
      {"export", capture},
      {"export", capture, capture, "-f", "vcd"},
      {"export", capture, "--format", "gif"},
      {"export", capture, "-f", "vcd", "--zoom", "2"},
      {"export", capture, "-f", "csv", "--from", "1"},
      {"export", capture, "-f", "vcd", "--changes-only"},
      {"export", capture, "-f", "png", "--zoom", "3"},
      {"export", capture, "-f", "png", "--height", "599"},
      {"export", capture, "-f", "png", "--from", "5", "--to", "5"},
      {"export", capture, "-f", "png", "--to", "32769"},
      {"export", capture, "-f", "png", "--from", "-1"},
      {"export", capture, "-f", "png", "--zoom", "2"},  // 65534 pixels wide
      {"export", capture, "-f", "png", "--width", "0"},
      {"export", capture, "-f", "png", "--width", "32768"},
      {"export", capture, "-f", "png", "--width", "100", "--zoom", "1"},
      {"export", capture, "-f", "csv", "--width", "100"},
      {"export", capture, "-f", "png", "-o", "-"},
      {"capture"},
      {"capture", "-o", out, "--samples", "1000"},
      {"capture", "-o", out, "--frequency", "3MHz"},
      {"capture", "-o", out, "--port", "COM5"},
      {"capture", "-o", out, "--port", "ttyUSB0"},
      {"capture", "-o", out, "--trigger", "fast"},
      {"capture", "-o", out, "--levels", "HLH"},
      {"capture", "-o", out, "--levels", "HLLLLLLX"},
      {"capture", "-o", out, "--trigger", "edge", "--levels", "HLLLLLLL"},
      {"capture", "-o", out, "--trigger", "manual", "--levels", "HLLLLLLL"},
      {"capture", "-o", out, "--edge-channel", "2"},
      {"capture", "-o", out, "--trigger", "edge", "--edge-channel", "9"},
      {"capture", "-o", out, "--trigger", "edge", "--edge", "up"},
      {"capture", "-o", out, "--timeout", "0"},
      {"capture", "-o", out, "--timeout", "soon"},
      {"capture", "-o", out, "stray"},
      {"capture", "-o", "-"},
  };
  for (const std::vector<std::string>& arguments : wrong) {
    std::string joined;
    for (const std::string& a : arguments) joined += a + ' ';
    const Outcome outcome = Cli(arguments);
    EXPECT_EQ(outcome.exitCode, 2) << joined;
    EXPECT_EQ(outcome.out, "") << joined;
    EXPECT_EQ(Lines(outcome.err), 1) << joined << outcome.err;
    // The one line starts with "korvex-cli: " and the command that rejected its arguments.
    EXPECT_EQ(outcome.err.rfind("korvex-cli: " + arguments[0] + ": ", 0), 0u) << outcome.err;
  }
  EXPECT_FALSE(fs::exists(out));
  // Only run.kvx remains: no usage error created out.kvx or any other file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(CliFiles, APictureTooWideSaysWhatFits) {
  // 8193 samples at zoom 8 give 8192 × 8 = 65536 pixels; zoom 4 would give 32768, still over, so
  // zoom 2 (16384) is the suggestion.
  const std::string capture = Put("run.kvx", CaptureFile(Header{}, RandomSamples(8193, 15)));
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--zoom", "8"}, "the diagram would be 65536 pixels wide, over 32767; --zoom 2 fits, or --width N draws"},
      {{"--zoom", "8", "--from", "100"}, "over 32767; --zoom 4 fits, or --width N"},
  };
  for (const auto& [options, message] : cases) {
    std::vector<std::string> arguments{"export", capture, "-f", "png"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const Outcome outcome = Cli(arguments);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
  }
  // Beyond what even 100 % shows, only --width helps; and it does.
  Header big;
  // 40000 samples are 39999 pixels even at zoom 1, so no zoom can be suggested.
  const std::string huge = Put("huge.kvx", CaptureFile(big, RandomSamples(40000, 16)));
  const Outcome tooWide = Cli({"export", huge, "-f", "png"});
  EXPECT_EQ(tooWide.exitCode, 2);
  EXPECT_EQ(tooWide.err, "korvex-cli: export: the diagram would be 39999 pixels wide, over 32767; "
                         "--width N draws these samples N pixels wide (see korvex-cli export --help)\n");
  const Outcome fitted = Cli({"export", huge, "-f", "png", "--width", "1000"});
  EXPECT_EQ(fitted.exitCode, 0) << fitted.err;
  // --width sets the diagram's columns directly: 80 + 1000.
  EXPECT_EQ(QImage(QString::fromStdString(Path("huge.png"))).size(), QSize(80 + 1000, 663));
}

TEST_F(CliFiles, WidthFitsTheSamplesIntoColumnsWithFullBarsWhereBothLevelsAre) {
  // Channel 1 toggles on every sample for the first half, then stays high; channel 8 is low
  // throughout except one sample.
  Bytes samples;
  // Channel 1 (0x80) is high on even samples and low on odd ones for samples 0–399.
  for (int i = 0; i < 400; ++i) samples.push_back(i % 2 ? 0x00 : 0x80);
  for (int i = 0; i < 400; ++i) samples.push_back(0x80);
  // Sets bit 0, channel 8, on sample 600 only.
  samples[600] |= 0x01;
  const std::string capture = Put("run.kvx", CaptureFile(Header{}, samples));
  // "PNG" in capitals exercises the case-insensitive format name.
  const Outcome outcome = Cli({"export", capture, "-f", "PNG", "--width", "80", "-o", Path("w.png")});
  ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
  const QImage picture(QString::fromStdString(Path("w.png")));
  // 800 samples into 80 columns is ten samples per column.
  ASSERT_EQ(picture.size(), QSize(80 + 80, 663));
  // Lanes are 72 apart with a 57-pixel swing at height 768; channel 8 is seven lanes down, at 36 +
  // 7 × 72 = 540.
  const int high1 = 72 / 2, low1 = high1 + 57;   // channel 1 at screen height 768
  const int high8 = 15 * 72 / 2, low8 = high8 + 57;
  const auto black = [&](int x, int y) { return picture.pixel(80 + x, y) == 0xFF000000u; };
  // Columns 0–39 cover samples 0–399, each holding both levels, so every column is a full vertical
  // bar.
  for (int x = 0; x < 40; ++x) {  // ten samples a column, both levels in each: full bars
    for (int y = high1; y <= low1; ++y) ASSERT_TRUE(black(x, y)) << x << "," << y;
  }
  for (int x = 41; x < 80; ++x) {  // high only; column 40 still sees the last low sample
    EXPECT_TRUE(black(x, high1)) << x;
    EXPECT_FALSE(black(x, high1 + 20)) << x;
    EXPECT_FALSE(black(x, low1)) << x;
  }
  // Column 40 starts at sample 400 but includes the edge from low sample 399.
  for (int y = high1; y <= low1; ++y) EXPECT_TRUE(black(40, y)) << y;
  // The one-sample pulse on channel 8 (sample 600, column 60) is not lost in its column.
  for (int y = high8; y <= low8; ++y) EXPECT_TRUE(black(60, y)) << y;
  // Column 59 holds only low samples on channel 8.
  EXPECT_TRUE(black(59, low8));
  EXPECT_FALSE(black(59, high8));
  EXPECT_FALSE(black(61, high8));

  // A range of the capture into more columns than samples: each sample several pixels wide.
  const Outcome range = Cli({"export", capture, "-f", "png", "--from", "400", "--to", "404",
                             "--width", "16", "-o", Path("r.png")});
  ASSERT_EQ(range.exitCode, 0) << range.err;
  const QImage stretched(QString::fromStdString(Path("r.png")));
  // Four steps from 400 to 404 across 16 columns give each sample four pixels.
  ASSERT_EQ(stretched.size(), QSize(80 + 16, 663));
  // Sample 400 follows a low sample: its first column shows the edge, its others only high.
  for (int y = high1; y <= low1; ++y) EXPECT_EQ(stretched.pixel(80, y), 0xFF000000u) << y;
  // Columns 2 and 5 lie inside samples 400 and 401, both high with no edge, so only the high level
  // is drawn.
  for (const int x : {2, 5}) {
    EXPECT_EQ(stretched.pixel(80 + x, low1), 0xFFFFFBF0u) << x;
    EXPECT_EQ(stretched.pixel(80 + x, high1), 0xFF000000u) << x;
  }
}

TEST_F(CliFiles, NamedValuesAreCaseInsensitive) {
  const std::string capture = Put("run.kvx", CaptureFile(Header{}, RandomSamples(64, 17)));
  // Three spellings of the format names, with --force so repeated runs overwrite.
  for (const std::string format : {"VCD", "Csv", "pNg"}) {
    const Outcome outcome = Cli({"export", capture, "--format", format, "--force"});
    EXPECT_EQ(outcome.exitCode, 0) << format << ": " << outcome.err;
  }
  // The output takes the format's own extension, not the spelling given.
  EXPECT_TRUE(fs::exists(dir_ / "run.vcd"));
  EXPECT_TRUE(fs::exists(dir_ / "run.csv"));
  EXPECT_TRUE(fs::exists(dir_ / "run.png"));
}

TEST_F(CliFiles, EveryCommandHasHelpWithAUsageLineNamingItsOperands) {
  const std::pair<std::string, std::string> usages[] = {
      {"info", "Usage: korvex-cli info [--json] FILE...\n"},
      {"verify", "Usage: korvex-cli verify FILE...\n"},
      {"export", "Usage: korvex-cli export --format <vcd|csv|png|sr> [options] FILE\n"},
      {"capture", "Usage: korvex-cli capture [options] -o FILE\n"},
      {"ports", "Usage: korvex-cli ports\n"},
      {"simulate", "Usage: korvex-cli simulate [options]\n"},
      {"decoders", "Usage: korvex-cli decoders [--json]\n"},
      {"decode", "Usage: korvex-cli decode -P <DECODERS> [options] FILE\n"},
  };
  // The tool-wide help, used below to check that each command is listed.
  const Outcome tool = Cli({"--help"});
  EXPECT_EQ(tool.exitCode, 0);
  for (const auto& [command, usage] : usages) {
    for (const std::vector<std::string>& asked :
         {std::vector<std::string>{command, "--help"}, {command, "-h"}, {"help", command}}) {
      const Outcome help = Cli(asked);
      EXPECT_EQ(help.exitCode, 0) << command;
      EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
      // Each command's help lists its own -h, --help option.
      EXPECT_NE(help.out.find("\n  -h, --help "), std::string::npos) << command;
      EXPECT_EQ(help.err, "") << command;
    }
    // The tool help lists each command indented by two spaces and followed by a space.
    EXPECT_NE(tool.out.find("\n  " + command + " "), std::string::npos) << command;
  }
  // No line of any help is wider than a terminal.
  for (const auto& [command, usage] : usages) {
    std::istringstream lines(Cli({command, "--help"}).out + tool.out);
    // Every line of each command's help and of the tool help fits in 79 characters.
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  }
}

}  // namespace
}  // namespace kvx::testing
