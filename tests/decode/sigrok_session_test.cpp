// Session files written through libsigrok, read back by sigrok-cli as a user would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "decode/decode_run.h"
#include "decode/sigrok_session.h"

namespace kvx::decode {
namespace {

// sigrok-cli's CSV of a session file: the sample-rate comment and one row of eight levels per
// sample.
struct ReadBack {
  // Holds the text after "; Samplerate: ", which is compared with the rates table as written.
  std::string Rate;
  SampleBuffer Samples;
};

ReadBack ReadWithSigrokCli(const std::string& path) {
  // Stderr is merged into the captured text, so a failing sigrok-cli run shows its message in the
  // pclose expectation.
  const std::string command = "sigrok-cli -i '" + path + "' -O csv 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string text;
  char buffer[65536];
  // Reads in blocks until fread returns 0; a null pipe skips reading, leaving text empty.
  for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, n);
  EXPECT_EQ(pipe != nullptr ? ::pclose(pipe) : -1, 0) << text.substr(0, 400);
  ReadBack back;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("; Samplerate: ", 0) == 0) back.Rate = line.substr(14);
    // Empty lines, ';' comment lines and lines starting with 'l' carry no levels.
    if (line.empty() || line[0] == ';' || line[0] == 'l') continue;
    Sample sample = 0;
    // Levels sit at every second column, one separator apart, so channel k is read at 2*k. For
    // example, "1,0,…" sets only ChannelMask(0).
    for (int k = 0; k < kChannels; ++k)
      if (line.at(static_cast<std::size_t>(2 * k)) == '1') sample |= ChannelMask(k);
    back.Samples.push_back(sample);
  }
  return back;
}

TEST(SigrokSession, SigrokCliReadsBackEverySampleAndTheRate) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("korvex-sr-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::mt19937 random(12);
  const char* rates[] = {"2 MHz", "200 kHz", "20 kHz", "2 kHz"};
  // The sizes cover a single sample, an odd count and round counts, each paired with the rate at
  // the same index.
  const std::size_t sizes[] = {1, 1024, 70001, 32768};
  for (std::uint32_t index = 0; index < 4; ++index) {
    SampleBuffer samples(sizes[index]);
    for (Sample& s : samples) s = static_cast<Sample>(random());
    if (index == 2) samples[0] = 0x80;  // channel 1 alone: sigrok's first channel
    const SessionFile file = SigrokSessionFile(samples, *SampleRateHz(index));
    ASSERT_TRUE(file.Error.empty()) << file.Error;
    const std::string path = (folder / ("capture" + std::to_string(index) + ".sr")).string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.Bytes.data()),
               static_cast<std::streamsize>(file.Bytes.size()));
    const ReadBack back = ReadWithSigrokCli(path);
    EXPECT_EQ(back.Rate, rates[index]);
    ASSERT_EQ(back.Samples.size(), samples.size()) << index;
    // Sizes are asserted first, so a short read stops the case before the whole buffers are
    // compared.
    EXPECT_TRUE(back.Samples == samples) << index;
  }
  // Removal runs only when every size assertion passed; an earlier return leaves the folder
  // behind.
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kvx::decode
