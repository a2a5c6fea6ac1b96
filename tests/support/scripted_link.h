#pragma once
// A SerialLink whose far end the test plays: the test puts bytes in the receive queue, raises
// line errors, shortens reads and refuses opens, and the link records every open, write, purge,
// read and close in order (into a journal it may share with the test's host).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/serial_link.h"

namespace kvx::testing {

// Events of the link and of the host in the order they happened, as short texts
// ("open COM1", "write 49", "purge", "close", "box <text>", "timer on 50" ...).
using Journal = std::vector<std::string>;

std::string HexBytes(std::span<const std::uint8_t> bytes);  // "41 02 FF"

class ScriptedLink final : public SerialLink {
 public:
  explicit ScriptedLink(Journal* journal = nullptr) : journal_(journal) {}

  // --- the test's controls
  bool OpenSucceeds = true;
  // Called after every write with the bytes written: lets a test answer commands like a device.
  std::function<void(std::span<const std::uint8_t>)> OnWrite;

  void Deliver(std::span<const std::uint8_t> bytes);
  void Deliver(std::initializer_list<std::uint8_t> bytes);
  void DeliverText(std::string_view text);
  // The next status query reports a line error.
  void RaiseLineError() { lineErrorPending_ = true; }
  // The next read returns at most this many bytes although more are queued.
  void LimitNextRead(std::size_t count) { readLimit_ = count; }
  // Status queries report this count instead of the true one (a driver that promises more than
  // a read then finds).
  std::optional<std::uint32_t> ReportedQueue;

  // --- what happened
  std::size_t Queued() const { return queue_.size(); }
  const std::vector<std::uint8_t>& Written() const { return written_; }
  int OpenCount() const { return opens_; }
  int StatusQueries() const { return statusQueries_; }
  int PurgeCount() const { return purges_; }
  int CloseCount() const { return closes_; }
  const std::string& OpenedPort() const { return openedPort_; }

  // --- SerialLink
  bool Open(std::string_view portName) override;
  bool IsOpen() const override { return open_; }
  void Purge() override;
  void Write(std::span<const std::uint8_t> bytes) override;
  LinkStatus QueryStatus() override;
  std::size_t Read(std::span<std::uint8_t> destination) override;
  void Close() override;

 private:
  void Note(std::string entry) {
    if (journal_ != nullptr) journal_->push_back(std::move(entry));
  }

  Journal* journal_;
  bool open_ = false;
  std::deque<std::uint8_t> queue_;
  std::vector<std::uint8_t> written_;
  bool lineErrorPending_ = false;
  std::optional<std::size_t> readLimit_;
  int opens_ = 0, purges_ = 0, closes_ = 0, statusQueries_ = 0;
  std::string openedPort_;
};

}  // namespace kvx::testing
