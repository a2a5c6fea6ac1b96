#pragma once
// The serial link `capture` gives the acquisition: it opens the one device the command line
// chose (COMn as the window maps it, or a path the window cannot name), whatever port name the
// acquisition passes, and keeps the system's reason when that fails.
#include <string>
#include <string_view>
#include <utility>

#include "device/serial_link.h"
#include "platform/serial_port.h"

namespace kvx::cli {

class DeviceLink final : public SerialLink {
 public:
  explicit DeviceLink(std::string device) : device_(std::move(device)) {}

  bool Open(std::string_view) override { return port_.OpenDevice(device_); }
  bool IsOpen() const override { return port_.IsOpen(); }
  void Purge() override { port_.Purge(); }
  void Write(std::span<const std::uint8_t> bytes) override { port_.Write(bytes); }
  LinkStatus QueryStatus() override { return port_.QueryStatus(); }
  std::size_t Read(std::span<std::uint8_t> destination) override { return port_.Read(destination); }
  void Close() override { port_.Close(); }

  // The errno value of the last failed Open; 0 after a successful one.
  int OpenError() const { return port_.OpenError(); }

 private:
  std::string device_;
  SerialPort port_;
};

}  // namespace kvx::cli
