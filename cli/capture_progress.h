#pragma once
// How far a capture has got, on standard error: on a terminal one line rewritten in place, else
// a line per step (waiting for the trigger, each block, the checksum), or nothing when quiet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace kvx::cli {

class CaptureProgress {
 public:
  enum class Style { Quiet, Lines, Terminal };
  // command: the command's name, which the lines begin with after the program's.
  CaptureProgress(Style style, std::string command) : style_(style), command_(std::move(command)) {}
  ~CaptureProgress() { EndLine(); }
  CaptureProgress(const CaptureProgress&) = delete;
  CaptureProgress& operator=(const CaptureProgress&) = delete;

  // The acquisition's state after a tick (one of AcquisitionStateCode), while it runs.
  void State(std::uint8_t state);
  void Samples(std::size_t received, std::uint32_t wanted);
  void Saved(const std::string& path, std::size_t samples);
  // Ends a line rewritten in place, so that whatever is printed next starts on a fresh one.
  void EndLine();

 private:
  void Show(const std::string& text);

  Style style_;
  std::string command_;
  std::uint8_t state_ = 0;
  std::size_t shownLength_ = 0;  // of the line being rewritten; 0 when none is open
};

}  // namespace kvx::cli
