#pragma once
// The acquisition: GO opens the port and asks the device to identify itself, every timer tick
// takes one step (identification, waiting for the trigger, block transfer, checksum), STOP ends
// it. It talks to the device through a SerialLink and to the window through an AcquisitionHost,
// and never waits for the device: a step that finds too few bytes looks again at the next tick.
#include <array>
#include <cstdint>

#include "device/acquisition_host.h"
#include "device/protocol.h"
#include "device/serial_link.h"
#include "settings/capture_settings.h"

namespace kvx {

enum AcquisitionStateCode : std::uint8_t {
  StateIdentify = 0,
  StateAwaitData = 1,
  StateTransfer = 2,
  StateCrcCheck = 3,
};

// Only the STOP tool button writes the status panels.
enum class StopOrigin { ToolButton, MenuItem, Acquisition };

inline constexpr std::uint32_t kTickIntervalMs = 50;
inline constexpr std::uint32_t kChecksumIntervalMs = 200;
// Pause before the device is asked for a block again after a line error, so that whatever it
// was still sending has passed.
inline constexpr std::uint32_t kLineErrorPauseMs = 270;

class Acquisition {
 public:
  Acquisition(SerialLink& link, AcquisitionHost& host) : link_(link), host_(host) {}
  Acquisition(const Acquisition&) = delete;
  Acquisition& operator=(const Acquisition&) = delete;

  // GO (tool button or menu item). Does nothing while an acquisition runs.
  void Go();
  void Stop(StopOrigin origin);
  // Timer1Timer. A tick that falls due while another tick's step (or its error box) is still
  // open, or while no acquisition runs, does nothing.
  void Tick();

  // Between a successful GO and the next STOP.
  bool Running() const { return running_; }
  std::uint8_t State() const { return state_; }
  std::int32_t TransferTicks() const { return transferTicks_; }
  std::uint32_t BytesReceived() const { return bytesReceived_; }
  std::uint8_t BlockIndex() const { return blockIndex_; }
  std::uint8_t RunningCrc() const { return runningCrc_; }
  // A line error was seen and the timer is set to finish the recovery after the pause.
  bool RecoveryPending() const { return recoveryPending_; }

 private:
  void IdentifyStep(const LinkStatus& status);
  void AwaitDataStep(const LinkStatus& status);
  void TransferStep(const LinkStatus& status);
  void CrcCheckStep();
  void RequestChecksum();
  void BeginLineErrorRecovery(std::uint32_t queued);
  void FinishLineErrorRecovery();
  void WriteCommand(std::uint8_t command);
  // Shows an error box; true when the same acquisition still runs after it returned.
  bool ShowErrorAndContinue(std::string_view text);

  SerialLink& link_;
  AcquisitionHost& host_;
  CaptureSettings settings_;  // the active settings committed by this acquisition's GO
  std::uint8_t state_ = StateIdentify;
  std::int32_t transferTicks_ = 0;
  std::uint32_t bytesReceived_ = 0;
  std::uint8_t blockIndex_ = 0;
  std::uint8_t runningCrc_ = 0;
  std::uint32_t interval_ = kTickIntervalMs;  // the interval of the current state
  bool running_ = false;
  bool inTick_ = false;
  bool recoveryPending_ = false;
  std::uint32_t recoveryDropCount_ = 0;
  std::uint32_t session_ = 0;  // counts GOs, so a tick resuming after a box can tell
  std::array<std::uint8_t, kBlockSize> receiveBuffer_{};
};

}  // namespace kvx
