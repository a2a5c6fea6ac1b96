// Decoding figures:
//   - UART at 115200 baud sampled at 2 MHz (17.4 samples a bit), bytes back to back with a few
//     idle samples between them, over the device's largest capture (32768 samples) and the
//     largest capture file (1,048,576 samples): in this process, with the decoder library
//     started once before (DecodeInProcess), and as a whole `korvex-cli decode` process, which
//     starts the library each time (CliProcess), beside `sigrok-cli` decoding the same samples
//     from a session file (SigrokCliProcess), when it is installed;
//   - the peak memory of `korvex-cli decode` with the timing decoder over 1,048,576 random
//     samples, about a million annotations (CliPeakMemory, counter peak_MiB, with the output's
//     size in output_MB), to standard output and with -o to a new file, over an old one, and
//     over one rewritten in place: it streams, and a file is written once, never mapped. Linux
//     counts in a process's peak the memory of what the process was before it became the
//     program, here this benchmark with its captures of a million samples; so the program is
//     started by a fresh copy of this benchmark (`bench_decode --peak-of PROGRAM ARGS...`, some
//     megabytes), and the copy reports its child's peak;
//   - the bytes the annotation store takes per annotation besides its texts (StoreBytes,
//     counter record_bytes_per_annotation) for the same million annotations;
//   - one Next over 100,000 search matches (SearchNext), and finding the matches of a text and
//     of a byte value among 100,000 annotations (SearchFind).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "decode/annotation_search.h"
#include "decode/annotation_store.h"
#include "decode/composed_signals.h"
#include "decode/decode_run.h"
#include "decode/engine.h"
#include "decode/sigrok_session.h"
#include "files/capture_image.h"
#include "fresh_copy.h"

extern char** environ;

namespace {

using kvx::SampleBuffer;

SampleBuffer UartCapture(std::size_t count) {
  kvx::testing::SignalComposer composer(0xFF);
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  while (composer.Size() < count) kvx::testing::AppendUart(composer, 0, 2e6 / 115200, bytes, 5);
  SampleBuffer samples = composer.Samples();
  samples.resize(count);
  return samples;
}

SampleBuffer RandomCapture(std::size_t count) {
  std::mt19937 random(1);
  SampleBuffer samples(count);
  for (kvx::Sample& s : samples) s = static_cast<kvx::Sample>(random());
  return samples;
}

const kvx::decode::DecodeRequest kUart{
    {{{"uart", {{"rx", 0}}, {{"baudrate", std::int64_t{115200}}}}}}, {}};
const kvx::decode::DecodeRequest kTiming{{{{"timing", {{"data", 0}}, {}}}}, {}};

void DecodeInProcess(benchmark::State& state) {
  const SampleBuffer samples = UartCapture(static_cast<std::size_t>(state.range(0)));
  if (!kvx::decode::StartEngine().empty()) state.SkipWithError("no decoder library");
  std::size_t annotations = 0;
  for (auto _ : state) {
    const kvx::decode::DecodeResult result = kvx::decode::RunDecode(kUart, samples, 0);
    if (!result.Ok()) state.SkipWithError("decoding failed");
    annotations = result.Annotations.size();
  }
  state.counters["annotations"] = static_cast<double>(annotations);
}
BENCHMARK(DecodeInProcess)->Arg(32768)->Arg(1048576)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string TemporaryPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void WriteBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string CaptureFileOf(const std::string& name, const SampleBuffer& samples) {
  const std::string path = TemporaryPath(name + ".kvx");
  WriteBytes(path, kvx::BuildCaptureImage(static_cast<std::uint32_t>(samples.size()), 0, 0,
                                          std::array<std::int32_t, 8>{}, 0, samples));
  return path;
}

// Runs a program to its end with its output thrown away; whether it succeeded.
bool RunToEnd(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int status = 0;
  const bool ran = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                   waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
                   WEXITSTATUS(status) == 0;
  posix_spawn_file_actions_destroy(&actions);
  return ran;
}

void CliProcess(benchmark::State& state) {
  const std::string file =
      CaptureFileOf("korvex-bench-uart-" + std::to_string(state.range(0)),
                    UartCapture(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state)
    if (!RunToEnd({KORVEX_CLI_PATH, "decode", file, "-P", "uart:rx=ch1"}))
      state.SkipWithError("korvex-cli decode failed");
  std::filesystem::remove(file);
}
BENCHMARK(CliProcess)->Arg(32768)->Arg(1048576)->Unit(benchmark::kMillisecond)->UseRealTime();

void SigrokCliProcess(benchmark::State& state) {
  const std::string file = TemporaryPath("korvex-bench-uart-" + std::to_string(state.range(0)) + ".sr");
  const kvx::decode::SessionFile session =
      kvx::decode::SigrokSessionFile(UartCapture(static_cast<std::size_t>(state.range(0))), 2'000'000);
  if (!session.Error.empty()) state.SkipWithError(session.Error.c_str());
  WriteBytes(file, session.Bytes);
  for (auto _ : state)
    if (!RunToEnd({"sigrok-cli", "-i", file, "-P", "uart:rx=ch1"}))
      state.SkipWithError("sigrok-cli is not installed, or failed");
  std::filesystem::remove(file);
}
BENCHMARK(SigrokCliProcess)->Arg(32768)->Arg(1048576)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peak resident memory in KiB of a program run to its end by a fresh copy of this
// benchmark (PeakOf), with its output thrown away; -1 when it failed.
long PeakOfProcess(const std::vector<std::string>& arguments) {
  std::vector<std::string> copy{"--peak-of"};
  copy.insert(copy.end(), arguments.begin(), arguments.end());
  return kvx::bench::NumberFromFreshCopy(std::move(copy));
}

// Where the decoded text goes.
enum class DecodeOutput { Standard, NewFile, Replaced, InPlace };

void CliPeakMemory(benchmark::State& state) {
  const std::string file = CaptureFileOf("korvex-bench-random", RandomCapture(1048576));
  const std::string output = TemporaryPath("korvex-bench-decoded.txt");
  const std::string again = output + ".again";
  const auto where = static_cast<DecodeOutput>(state.range(0));
  std::vector<std::string> arguments{KORVEX_CLI_PATH, "decode", file, "-P", "timing:data=ch1"};
  if (where != DecodeOutput::Standard) arguments.insert(arguments.end(), {"-o", output});
  if (where == DecodeOutput::Replaced || where == DecodeOutput::InPlace)
    arguments.push_back("--force");
  long peak = 0;
  std::uintmax_t size = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(output);
    std::filesystem::remove(again);
    if (where != DecodeOutput::NewFile) std::ofstream(output) << "an older output\n";
    // A file of two names is rewritten in place.
    if (where == DecodeOutput::InPlace) std::filesystem::create_hard_link(output, again);
    state.ResumeTiming();
    peak = PeakOfProcess(arguments);
    if (peak < 0) state.SkipWithError("korvex-cli decode failed");
  }
  if (where != DecodeOutput::Standard) size = std::filesystem::file_size(output);
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024;
  state.counters["output_MB"] = static_cast<double>(size) / 1e6;
  std::filesystem::remove(file);
  std::filesystem::remove(output);
  std::filesystem::remove(again);
}
// 0: to standard output; 1: -o to a new file; 2: -o --force over an existing file, which the
// new file replaces; 3: the same over a file of two names, rewritten in place.
BENCHMARK(CliPeakMemory)
    ->DenseRange(0, 3)
    ->ArgName("output")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void StoreBytes(benchmark::State& state) {
  const SampleBuffer samples = RandomCapture(1048576);
  std::size_t count = 0, recordBytes = 0, distinct = 0;
  for (auto _ : state) {
    kvx::decode::AnnotationStore store;
    const kvx::decode::RunOutcome outcome = kvx::decode::RunDecodeStreaming(
        kTiming, samples, 0, [&](const kvx::decode::Annotation& a) { store.Append(a); }, {});
    if (!outcome.Ok()) state.SkipWithError("decoding failed");
    store.Finish();
    count = store.Size();
    recordBytes = store.RecordBytes();
    distinct = store.DistinctTexts();
  }
  state.counters["annotations"] = static_cast<double>(count);
  state.counters["record_bytes_per_annotation"] =
      static_cast<double>(recordBytes) / static_cast<double>(std::max<std::size_t>(count, 1));
  state.counters["distinct_texts"] = static_cast<double>(distinct);
}
BENCHMARK(StoreBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void SearchNext(benchmark::State& state) {
  kvx::decode::AnnotationStore store;
  for (std::uint64_t i = 0; i < 100'000; ++i)
    store.Append({"uart", "rx-data", 0, i * 180, i * 180 + 160, {"41"}});
  store.Finish();
  const std::vector<std::uint32_t> matches =
      kvx::decode::FindMatches(store, *kvx::decode::ParseSearch("0x41"));
  if (matches.size() != 100'000) state.SkipWithError("the matches are not all there");
  std::uint64_t middle = 0;
  for (auto _ : state) {
    const std::optional<kvx::decode::Step> step =
        kvx::decode::NextMatch(store, matches, middle, true);
    middle = store.Start(matches[step->Match]);
    benchmark::DoNotOptimize(middle);
  }
}
BENCHMARK(SearchNext)->Unit(benchmark::kMicrosecond);

// Finding every match anew over 100,000 annotations of three texts each, as after a new query.
void SearchFind(benchmark::State& state) {
  kvx::decode::AnnotationStore store;
  for (std::uint64_t i = 0; i < 100'000; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(i % 256));
    store.Append({"uart", "rx-data", 0, i * 180, i * 180 + 160,
                  {std::string("Data ") + hex, std::string("D") + hex, hex}});
  }
  store.Finish();
  const kvx::decode::SearchQuery query = *kvx::decode::ParseSearch(state.range(0) ? "0x41" : "ata 4");
  std::size_t found = 0;
  for (auto _ : state) found = kvx::decode::FindMatches(store, query).size();
  state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(SearchFind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

// In the fresh copy: runs the program to its end and prints its peak resident memory in KiB.
int PeakOf(char** argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return 1;
  std::printf("%ld\n", usage.ru_maxrss);
  return 0;
}

int main(int argc, char** argv) {
  if (argc > 2 && std::string_view(argv[1]) == "--peak-of") return PeakOf(argv + 2);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
