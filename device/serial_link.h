#pragma once
// The serial port as the acquisition sees it. Every operation returns at once: a read takes only
// bytes that are already queued. While no port is open, Purge, Write, QueryStatus and Read do
// nothing (QueryStatus reports no error and nothing queued).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kvx {

struct LinkStatus {
  bool LineError = false;    // a framing, overrun, parity, break or overflow error happened
                             // since the previous query
  std::uint32_t Queued = 0;  // received bytes waiting to be read
  friend bool operator==(const LinkStatus&, const LinkStatus&) = default;
};

class SerialLink {
 public:
  virtual ~SerialLink() = default;

  // Opens the port by name ("COM1".."COM4") exclusively and sets the line up; false when it
  // does not exist, cannot be configured or is held by someone else.
  virtual bool Open(std::string_view portName) = 0;
  virtual bool IsOpen() const = 0;
  // Discards what was received and not read, then what is waiting to be sent.
  virtual void Purge() = 0;
  virtual void Write(std::span<const std::uint8_t> bytes) = 0;
  virtual LinkStatus QueryStatus() = 0;
  // Reads at most destination.size() queued bytes without waiting; returns the count read.
  virtual std::size_t Read(std::span<std::uint8_t> destination) = 0;
  virtual void Close() = 0;
};

}  // namespace kvx
