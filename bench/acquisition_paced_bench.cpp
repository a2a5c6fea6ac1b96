// A whole 32768-sample acquisition, GO to the installed capture, over a pseudo-terminal with
// the simulated device paced at the line's rate and the acquisition on a 50 ms loop timer.
// The line alone needs 32768 bytes × 10 bits / 38400 bit/s = 8.53 s; the ratio to that is the
// figure of merit.
#include <benchmark/benchmark.h>

#include <chrono>

#include "device/acquisition.h"
#include "platform/serial_port.h"
#include "sim/simulated_device.h"
#include "support/loop_host.h"

namespace kvx::testing {
namespace {

constexpr double kLineSeconds = 32768.0 * 10.0 / 38400.0;

void BM_PacedAcquisition32768(benchmark::State& state) {
  for (auto _ : state) {
    sim::SimulatedDevice device({true, sim::Fault::None});
    const std::string path = device.DevicePath();
    SerialPort port([&path](const std::string&) -> std::optional<std::string> { return path; });
    LoopHost host;
    Acquisition acquisition(port, host);
    host.Pending.BufferSize = 32768;

    const auto start = std::chrono::steady_clock::now();
    acquisition.Go();
    host.RunUntilIdle(acquisition, std::chrono::seconds(60));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (host.Completions != 1 || host.Samples.size() != 32768) {
      state.SkipWithError("the acquisition did not complete");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["ratio_to_line"] = seconds / kLineSeconds;
  }
}
BENCHMARK(BM_PacedAcquisition32768)
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kvx::testing


