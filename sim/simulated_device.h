#pragma once
// The simulated analyser on a pseudo-terminal. A client opens DevicePath() like a serial port;
// a thread of the simulator answers on the other side with DeviceModel, paced at the line's rate
// of 3840 bytes a second (38400 bit/s, ten bits a byte) unless asked to go at full speed.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/unique_fd.h"
#include "sim/device_model.h"

namespace kvx::sim {

struct SimulatorOptions {
  bool Paced = true;  // at the line's rate, with the capture's own duration before block 0
  Fault FaultMode = Fault::None;
};

inline constexpr std::uint32_t kLineBytesPerSecond = 3840;
inline constexpr std::size_t kPacedChunk = 64;  // bytes handed to the terminal at a time
// A device that hangs up keeps the line open this long after its last byte, so that the client
// has seen the transfer start before the line dies.
inline constexpr std::chrono::milliseconds kHangUpLinger{300};

class SimulatedDevice {
 public:
  // Creates the pseudo-terminal and starts answering; throws std::system_error when the system
  // has no pseudo-terminal to give. With a constant byte the device's target never changes:
  // every sample byte it sends is that one (see DeviceModel).
  explicit SimulatedDevice(SimulatorOptions options = {},
                           std::optional<std::uint8_t> constantByte = std::nullopt);
  ~SimulatedDevice();
  SimulatedDevice(const SimulatedDevice&) = delete;
  SimulatedDevice& operator=(const SimulatedDevice&) = delete;

  // The terminal a client opens (/dev/pts/N).
  const std::string& DevicePath() const { return devicePath_; }

  // Every byte received from clients since the start, in order.
  std::vector<std::uint8_t> ReceivedBytes() const;
  // Waits until at least `count` bytes have been received; false when the time ran out.
  bool WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const;
  // The sample bytes of the latest capture, in the device's bit order.
  std::vector<std::uint8_t> LastCaptureDeviceBytes() const;
  int CapturesTaken() const;
  // The hang-up fault has closed the line; the device is gone.
  bool HungUp() const { return hungUp_.load(); }

 private:
  void Run();

  SimulatorOptions options_;
  UniqueFd master_;
  UniqueFd slaveKeeper_;  // keeps the terminal alive between client sessions
  UniqueFd wakeRead_;
  UniqueFd wakeWrite_;
  std::string devicePath_;
  mutable std::mutex mutex_;
  mutable std::condition_variable receivedChanged_;
  DeviceModel model_;
  std::vector<std::uint8_t> received_;
  std::atomic<bool> hungUp_{false};
  std::thread thread_;
};

}  // namespace kvx::sim
