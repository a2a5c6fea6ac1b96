#pragma once
// A RecordingHost whose timer is a plain loop on the monotonic clock: the acquisition's Tick is
// called whenever the interval falls due, the way a periodic window timer would call it.
#include <chrono>

#include "device/acquisition.h"
#include "support/recording_host.h"

namespace kvx::testing {

class LoopHost : public RecordingHost {
 public:
  using Clock = std::chrono::steady_clock;
  using RecordingHost::RecordingHost;

  // Ticks until the acquisition is over or `limit` has passed; true when it is over.
  bool RunUntilIdle(Acquisition& acquisition, Clock::duration limit);
  // Ticks for `span`, whatever happens.
  void RunFor(Acquisition& acquisition, Clock::duration span);

 protected:
  void TimerChanged() override;

 private:
  void RunUntil(Acquisition& acquisition, Clock::time_point end, bool stopWhenIdle);
  Clock::time_point due_{};
};

}  // namespace kvx::testing
