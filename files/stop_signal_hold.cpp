/*
 * Keeps the hold's state process-wide, guarded by a recursive mutex so that one thread may nest
 * holds. The outermost constructor swaps NoteSignal in for SIGINT and SIGTERM and saves the
 * previous actions. The outermost destructor restores them and re-raises each noted signal.
 * NoteSignal only sets an atomic bit for each signal.
 */
#include "files/stop_signal_hold.h"

#include <array>
#include <atomic>

namespace kvx {
namespace {

constexpr std::array<int, 2> kStopSignals = {SIGINT, SIGTERM};

std::recursive_mutex holdMutex;
int holdDepth = 0;  // guarded by holdMutex
std::array<struct sigaction, kStopSignals.size()> previousActions{};
// The signals that came while held, one bit each; set from the handler.
std::atomic<unsigned> heldSignals{0};

extern "C" void NoteSignal(int signalNumber) {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i)
    if (kStopSignals[i] == signalNumber) heldSignals.fetch_or(1u << i);
}

}  // namespace

StopSignalHold::StopSignalHold() : lock_(holdMutex) {
  if (holdDepth++ > 0) return;
  heldSignals.store(0);
  struct sigaction note {};
  note.sa_handler = NoteSignal;
  sigemptyset(&note.sa_mask);
  note.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i)
    ::sigaction(kStopSignals[i], &note, &previousActions[i]);
}

bool StopSignalHold::Noted() { return heldSignals.load() != 0; }

StopSignalHold::~StopSignalHold() {
  if (--holdDepth > 0) return;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i)
    ::sigaction(kStopSignals[i], &previousActions[i], nullptr);
  // The actions are restored first, so each re-raised signal meets the previous handling rather
  // than NoteSignal.
  const unsigned held = heldSignals.exchange(0);
  for (std::size_t i = 0; i < kStopSignals.size(); ++i)
    if ((held & (1u << i)) != 0) ::raise(kStopSignals[i]);
}

}  // namespace kvx
