#include "support/loop_host.h"

#include <thread>

namespace kvx::testing {

void LoopHost::TimerChanged() {
  // Enabling restarts the interval, as the window's timer does.
  if (TimerEnabled) due_ = Clock::now() + std::chrono::milliseconds(TimerInterval);
}

bool LoopHost::RunUntilIdle(Acquisition& acquisition, Clock::duration limit) {
  RunUntil(acquisition, Clock::now() + limit, true);
  return !acquisition.Running();
}

void LoopHost::RunFor(Acquisition& acquisition, Clock::duration span) {
  RunUntil(acquisition, Clock::now() + span, false);
}

void LoopHost::RunUntil(Acquisition& acquisition, Clock::time_point end, bool stopWhenIdle) {
  while (Clock::now() < end) {
    if (stopWhenIdle && !acquisition.Running()) return;
    if (!TimerEnabled || due_ > end) {
      std::this_thread::sleep_until(end);
      return;
    }
    std::this_thread::sleep_until(due_);
    // A periodic timer: the next tick is one interval after this one was due, unless the tick
    // restarts the timer; ticks missed while running late are not made up.
    const Clock::time_point now = Clock::now();
    const auto interval = std::chrono::milliseconds(TimerInterval);
    due_ += interval;
    if (due_ <= now) due_ = now + interval;
    acquisition.Tick();
  }
}

}  // namespace kvx::testing
