// The time one timer tick spends on the user-interface thread when a whole block is queued:
// status query, reading 1024 bytes, the checksum and reordering of each, appending to the
// samples, the panel texts and the next block request. Engine and scripted port only.
#include <benchmark/benchmark.h>

#include <vector>

#include "device/acquisition.h"
#include "support/recording_host.h"
#include "support/scripted_link.h"

namespace kvx::testing {
namespace {

void BM_TickWithAFullBlock(benchmark::State& state) {
  ScriptedLink link;
  RecordingHost host;
  Acquisition acquisition(link, host);
  host.Pending.BufferSize = 32768;
  std::vector<std::uint8_t> block(kBlockSize);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7 + 3);

  // Into the transfer of a 32768-sample capture, with block 0 queued.
  const auto startTransfer = [&] {
    acquisition.Stop(StopOrigin::Acquisition);
    acquisition.Go();
    link.DeliverText(IdentificationString);
    acquisition.Tick();
    link.Deliver(block);
    acquisition.Tick();
  };
  startTransfer();
  for (auto _ : state) {
    acquisition.Tick();
    link.Deliver(block);  // the device's answer to the request, as the port would hold it
    // The last block would lead to the checksum request instead: start over before it.
    if (acquisition.BlockIndex() == 30) {
      state.PauseTiming();
      startTransfer();
      state.ResumeTiming();
    }
  }
  if (host.Samples.empty()) state.SkipWithError("no samples were taken");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBlockSize);
}
BENCHMARK(BM_TickWithAFullBlock)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kvx::testing


