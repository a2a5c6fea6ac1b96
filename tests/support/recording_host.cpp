/*
 * Implements the recording host's overrides. Each one first appends a short entry to the journal,
 * when there is one, then stores what it was given in the public fields that a test reads.
 * Committing copies the pending settings to the active ones and takes the progress maximum from
 * their buffer size, so later progress is clamped against the last commit. ShowError runs the
 * test's hook between its two journal entries.
 */
#include "support/recording_host.h"

#include <algorithm>

namespace kvx::testing {

void RecordingHost::CommitSettings() {
  Note("commit");
  ++Commits;
  Active = Pending;
  ProgressMaximum = Active.BufferSize;
}

void RecordingHost::ShowError(std::string_view text) {
  Note("box " + std::string(text));
  Boxes.emplace_back(text);
  if (WhileBoxOpen) WhileBoxOpen(text);
  Note("box closed");
}

void RecordingHost::SetTimer(bool enabled, std::uint32_t intervalMs) {
  Note(enabled ? "timer on " + std::to_string(intervalMs) : std::string("timer off"));
  TimerEnabled = enabled;
  TimerInterval = intervalMs;
  TimerChanged();
  if (OnTimer) OnTimer(enabled);
}

void RecordingHost::SetRunning(bool running) {
  Note(running ? "running" : "idle");
  Running = running;
}

void RecordingHost::SetStatusText(int panel, std::string_view text) {
  Note("panel " + std::to_string(panel) + " " + std::string(text));
  Panels.at(static_cast<std::size_t>(panel)) = std::string(text);
}

std::uint32_t RecordingHost::SetProgress(std::uint32_t position) {
  // The position is clamped to the committed buffer size: with 1024 committed, SetProgress(5000)
  // stores and returns 1024. Before any commit the maximum is 0, so every position becomes 0.
  Progress = std::min(position, ProgressMaximum);
  Note("progress " + std::to_string(Progress));
  return Progress;
}

void RecordingHost::ClearSamples() {
  Note("clear samples");
  Samples.clear();
}

void RecordingHost::AppendSamples(std::span<const Sample> samples) {
  Note("append " + std::to_string(samples.size()));
  Samples.insert(Samples.end(), samples.begin(), samples.end());
}

void RecordingHost::CaptureComplete() {
  Note("complete");
  ++Completions;
}

}  // namespace kvx::testing
