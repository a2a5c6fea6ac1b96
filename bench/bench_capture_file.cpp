// Opening a capture file: the CRC check and split of the image, the state change of the load
// (one copy of the samples), and the same from a file on disk (page cache), for the largest
// capture the device makes and for the largest file Open accepts. Saving one over an old file:
// by a new file renamed over it, and in place (a file with a second name), each flushed to disk.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "files/capture_image.h"
#include "files/capture_load.h"
#include "files/file_io.h"

namespace kvx {
namespace {

// Every channel changes at every sample.
std::vector<std::uint8_t> WorstCaseImage(std::size_t samples) {
  std::vector<std::uint8_t> bytes(samples);
  for (std::size_t i = 0; i < samples; ++i) bytes[i] = (i % 2) ? 0xFF : 0x00;
  return BuildCaptureImage(static_cast<std::uint32_t>(samples), 0, AutoCmp, {}, 0, bytes);
}

void ParseAndLoad(benchmark::State& state) {
  const auto image = WorstCaseImage(static_cast<std::size_t>(state.range(0)));
  const CaptureSettings settings;
  for (auto _ : state) {
    auto loaded = LoadCapture(ParseCaptureImage(image), settings, settings);
    if (!loaded) state.SkipWithError("not sound");
    benchmark::DoNotOptimize(loaded);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

void ReadParseAndLoad(benchmark::State& state) {
  const auto image = WorstCaseImage(static_cast<std::size_t>(state.range(0)));
  std::string path = "/tmp/korvex-bench-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0 || !WriteCaptureFile(path, image)) {
    state.SkipWithError("cannot write the file");
    return;
  }
  ::close(fd);
  const CaptureSettings settings;
  for (auto _ : state) {
    const FileReadResult read = ReadCaptureFile(path);
    auto loaded = LoadCapture(ParseCaptureImage(read.Bytes), settings, settings);
    if (!loaded) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(loaded);
  }
  ::unlink(path.c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

void BuildImage(benchmark::State& state) {
  const std::vector<std::uint8_t> samples(static_cast<std::size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    auto image = BuildCaptureImage(static_cast<std::uint32_t>(samples.size()), 0, AutoCmp, {},
                                   0, samples);
    benchmark::DoNotOptimize(image);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * samples.size()));
}

// Saves over an existing file of the same size; with `inPlace` the file has a second name, so
// the old file is read, its room reserved and it is rewritten.
void SaveOver(benchmark::State& state, bool inPlace) {
  const auto image = WorstCaseImage(static_cast<std::size_t>(state.range(0)));
  std::string path = "/tmp/korvex-bench-XXXXXX";
  const int fd = ::mkstemp(path.data());
  const std::string other = path + ".other";
  if (fd < 0 || !WriteCaptureFile(path, image) ||
      (inPlace && ::link(path.c_str(), other.c_str()) != 0)) {
    state.SkipWithError("cannot write the file");
    return;
  }
  ::close(fd);
  for (auto _ : state)
    if (!WriteCaptureFile(path, image)) state.SkipWithError("not saved");
  ::unlink(path.c_str());
  ::unlink(other.c_str());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

void SaveReplacing(benchmark::State& state) { SaveOver(state, false); }
void SaveInPlace(benchmark::State& state) { SaveOver(state, true); }

constexpr std::int64_t kLargestCapture = 32768;
constexpr auto kLimit = static_cast<std::int64_t>(kMaxCaptureSamples);

BENCHMARK(ParseAndLoad)->Arg(kLargestCapture)->Arg(kLimit)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadParseAndLoad)->Arg(kLargestCapture)->Arg(kLimit)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveReplacing)->Arg(kLargestCapture)->Arg(kLimit)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveInPlace)->Arg(kLargestCapture)->Arg(kLimit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildImage)->Arg(kLargestCapture)->Arg(kLimit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kvx
