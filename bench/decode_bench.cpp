// Decoding UART at 115200 baud sampled at 2 MHz (17.4 samples a bit), bytes back to back with
// a few idle samples between them, over the device's largest capture (32768 samples) and the
// largest capture file (1,048,576 samples):
//   - in this process, with the decoder library started once before (Decode*);
//   - as a whole `korvex-cli decode` process, which starts the library each time (Cli*): the
//     figure that includes the library's start-up, since it starts once per process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "decode/composed_signals.h"
#include "decode/decode_run.h"
#include "decode/engine.h"
#include "files/capture_image.h"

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

const kvx::decode::DecodeRequest kUart{
    {{{"uart", {{"rx", 0}}, {{"baudrate", std::int64_t{115200}}}}}}, {}};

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

std::string CaptureFileOf(std::size_t count) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("korvex-bench-uart-" + std::to_string(count) + ".kvx"))
                               .string();
  const SampleBuffer samples = UartCapture(count);
  const std::vector<std::uint8_t> image = kvx::BuildCaptureImage(
      static_cast<std::uint32_t>(count), 0, 0, std::array<std::int32_t, 8>{}, 0, samples);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return path;
}

void CliProcess(benchmark::State& state) {
  const std::string file = CaptureFileOf(static_cast<std::size_t>(state.range(0)));
  std::vector<std::string> arguments{KORVEX_CLI_PATH, "decode", file, "-P", "uart:rx=ch1"};
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = -1;
    int status = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("korvex-cli decode failed");
  }
  posix_spawn_file_actions_destroy(&actions);
  std::filesystem::remove(file);
}
BENCHMARK(CliProcess)->Arg(32768)->Arg(1048576)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
