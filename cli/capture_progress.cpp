/*
 * Reports a capture's progress on standard error through Show, which prefixes each text with the
 * program's and the command's names. Lines style prints each text as a line of its own, Terminal
 * rewrites one open line with a carriage return, and Quiet prints nothing. State prints only when
 * the state changes, and Saved closes the open line through EndLine.
 */
#include "cli/capture_progress.h"

#include <cstdio>

#include "app/app_info.h"
#include "device/acquisition.h"

namespace kvx::cli {

void CaptureProgress::State(std::uint8_t state) {
  // The same state on the next tick prints nothing; states other than StateAwaitData and
  // StateCrcCheck are recorded but print no line.
  if (state == state_) return;
  state_ = state;
  if (state == StateAwaitData) Show("device identified; waiting for the trigger");
  if (state == StateCrcCheck) Show("checking the CRC");
}

void CaptureProgress::Samples(std::size_t received, std::uint32_t wanted) {
  Show("received " + std::to_string(received) + " of " + std::to_string(wanted) + " samples");
}

void CaptureProgress::Saved(const std::string& path, std::size_t samples) {
  Show("saved " + std::to_string(samples) + " samples in " + path);
  EndLine();
}

void CaptureProgress::EndLine() {
  // Lines and Quiet styles never set shownLength_, so they never get an extra newline here, and
  // neither does a line already ended.
  if (shownLength_ == 0) return;
  std::fputc('\n', stderr);
  std::fflush(stderr);
  shownLength_ = 0;
}

void CaptureProgress::Show(const std::string& text) {
  if (style_ == Style::Quiet) return;
  // Prefixed as error lines are, so that everything the command says reads alike.
  const std::string line = std::string(kCliProgramName) + ": " + command_ + ": " + text;
  if (style_ == Style::Lines) {
    std::fprintf(stderr, "%s\n", line.c_str());
  } else {
    // Blanks over what is left of a longer line before.
    const std::size_t pad = shownLength_ > line.size() ? shownLength_ - line.size() : 0;
    std::fprintf(stderr, "\r%s%*s", line.c_str(), static_cast<int>(pad), "");
    shownLength_ = line.size();
  }
  std::fflush(stderr);
}

}  // namespace kvx::cli
