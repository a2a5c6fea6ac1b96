/*
 * Implements the scripted link. Deliver and DeliverText append bytes to a receive queue that Read
 * drains from the front. Write keeps every byte sent and hands it to the test's OnWrite hook,
 * which may deliver a reply. While the link is closed, every operation but Open does nothing and
 * journals nothing, and QueryStatus returns a default status. Line errors and read limits are
 * one-shot: the next query or read consumes them.
 */
#include "support/scripted_link.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kvx::testing {

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t b : bytes) {
    char digits[4];
    // Four chars hold two hex digits and the terminator. An empty span gives an empty string.
    std::snprintf(digits, sizeof digits, "%02X", b);
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

void ScriptedLink::Deliver(std::span<const std::uint8_t> bytes) {
  queue_.insert(queue_.end(), bytes.begin(), bytes.end());
}

void ScriptedLink::Deliver(std::initializer_list<std::uint8_t> bytes) {
  queue_.insert(queue_.end(), bytes.begin(), bytes.end());
}

void ScriptedLink::DeliverText(std::string_view text) {
  for (const char c : text) queue_.push_back(static_cast<std::uint8_t>(c));
}

bool ScriptedLink::Open(std::string_view portName) {
  Note("open " + std::string(portName) + (OpenSucceeds ? "" : " failed"));
  if (!OpenSucceeds) return false;
  ++opens_;
  open_ = true;
  openedPort_ = std::string(portName);
  return true;
}

void ScriptedLink::Purge() {
  if (!open_) return;
  Note("purge");
  ++purges_;
  queue_.clear();
}

void ScriptedLink::Write(std::span<const std::uint8_t> bytes) {
  if (!open_) return;
  Note("write " + HexBytes(bytes));
  written_.insert(written_.end(), bytes.begin(), bytes.end());
  if (OnWrite) OnWrite(bytes);
}

LinkStatus ScriptedLink::QueryStatus() {
  if (!open_) return {};
  ++statusQueries_;
  LinkStatus status;
  status.LineError = std::exchange(lineErrorPending_, false);
  status.Queued = ReportedQueue ? *ReportedQueue : static_cast<std::uint32_t>(queue_.size());
  return status;
}

std::size_t ScriptedLink::Read(std::span<std::uint8_t> destination) {
  if (!open_) return 0;
  std::size_t count = std::min(destination.size(), queue_.size());
  // std::exchange clears the limit, so it applies once: with 10 queued, LimitNextRead(3) makes
  // this read return 3 and the next one up to 7.
  if (readLimit_) count = std::min(count, *std::exchange(readLimit_, std::nullopt));
  std::copy_n(queue_.begin(), count, destination.begin());
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
  Note("read " + std::to_string(count));
  return count;
}

void ScriptedLink::Close() {
  if (!open_) return;
  Note("close");
  ++closes_;
  open_ = false;
}

}  // namespace kvx::testing
