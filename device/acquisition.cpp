/*
 * Drives one capture from the device as a state machine stepped by the window's timer. Go opens
 * the link, sends the identify command and arms the timer. Each Tick reads the link status and
 * runs the step for state_, moving from identification through waiting for the trigger and block
 * transfer to the checksum check. Stop sends the quit command and closes the link. After
 * identification, a line error is handled over two ticks: a pause, then a re-request. Error boxes
 * can run a nested event loop, so inTick_ keeps ticks from nesting, and session_ lets a step tell
 * whether GO or STOP happened while a box was open.
 */
#include "device/acquisition.h"

#include <algorithm>
#include <span>
#include <string>

#include "device/crc8.h"

namespace kvx {

namespace {

constexpr std::string_view kSecondsSuffix = " sec";
constexpr std::string_view kCrcCheckingText = "CRC checking...";
constexpr std::string_view kStoppedText = "Stopped";
constexpr std::string_view kErrorStatusText = "Error";

// Sets the flag for one tick and clears it on every return path, including each step's early
// returns.
class TickGuard {
 public:
  explicit TickGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TickGuard() { flag_ = false; }
  TickGuard(const TickGuard&) = delete;
  TickGuard& operator=(const TickGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void Acquisition::Go() {
  if (running_) return;
  host_.CommitSettings();
  settings_ = host_.ActiveSettings();
  if (!link_.Open(settings_.PortName)) {
    host_.ShowError(kPortOpeningErrorText);
    return;
  }
  // Purging drops whatever the device left queued, so the bytes read at the next tick are its
  // answer to the identify command.
  link_.Purge();
  WriteCommand(CmdIdentify);
  // Counting GOs lets a step that showed an error box see whether a new acquisition began while
  // the box was open.
  ++session_;
  running_ = true;
  recoveryPending_ = false;
  host_.SetRunning(true);
  state_ = StateIdentify;
  interval_ = kTickIntervalMs;
  // The device gets one interval, 50 ms, to answer: IdentifyStep runs at the next tick and fails
  // if fewer bytes than the identification are queued by then.
  host_.SetTimer(true, interval_);
  host_.SetStatusText(kBytesStatusPanel, "");
}

void Acquisition::Stop(StopOrigin origin) {
  link_.Purge();
  WriteCommand(CmdQuit);
  link_.Close();
  host_.SetTimer(false, interval_);
  running_ = false;
  recoveryPending_ = false;
  host_.SetRunning(false);
  if (origin == StopOrigin::ToolButton) {
    host_.SetStatusText(kTransferStatusPanel, "");
    host_.SetStatusText(kBytesStatusPanel, kStoppedText);
  }
  host_.SetProgress(0);
}

void Acquisition::Tick() {
  if (inTick_ || !running_) return;
  const TickGuard guard(inTick_);
  // The tick that ends the pause must discard and re-request before any new status is read.
  if (recoveryPending_) {
    FinishLineErrorRecovery();
    return;
  }
  const LinkStatus status = link_.QueryStatus();
  if (state_ == StateIdentify) {
    IdentifyStep(status);
    return;
  }
  if (state_ > StateCrcCheck) return;
  // Identification never reaches this check. From then on, a line error takes the tick ahead of
  // the state's own step.
  if (status.LineError) {
    BeginLineErrorRecovery(status.Queued);
    return;
  }
  switch (state_) {
    case StateAwaitData: AwaitDataStep(status); break;
    case StateTransfer: TransferStep(status); break;
    case StateCrcCheck: CrcCheckStep(); break;
    default: break;
  }
}

void Acquisition::IdentifyStep(const LinkStatus& status) {
  if (status.Queued < IdentificationString.size()) {
    Stop(StopOrigin::Acquisition);
    host_.ShowError(kNoAnswerErrorText);
    return;
  }
  // At most one block is read, the size of receiveBuffer_.
  const std::size_t wanted = std::min<std::size_t>(status.Queued, kBlockSize);
  const std::size_t count = link_.Read(std::span(receiveBuffer_).first(wanted));
  if (!IsIdentification(std::span(receiveBuffer_).first(count))) {
    Stop(StopOrigin::Acquisition);
    host_.ShowError(kIdentificationErrorText);
    return;
  }
  // The timer is off while the acquire packet goes out and is armed afterwards, so the next tick
  // comes a full interval after the write.
  host_.SetTimer(false, interval_);
  link_.Purge();
  const TriggerPattern pattern = host_.CurrentTriggerPattern();
  const AcquireCommand packet =
      BuildAcquireCommand(settings_, pattern.TriggerLevels, pattern.EdgeChannel);
  link_.Write(packet);
  // The block index and checksum start over, so the checksum covers only this capture's samples.
  blockIndex_ = 0;
  runningCrc_ = 0;
  state_ = StateAwaitData;
  host_.SetTimer(true, interval_);
}

void Acquisition::AwaitDataStep(const LinkStatus& status) {
  // The first queued byte shows the device has started sending. It stays queued, and TransferStep
  // reads it as part of the first block.
  if (status.Queued == 0) return;
  transferTicks_ = 0;
  bytesReceived_ = 0;
  host_.ClearSamples();
  state_ = StateTransfer;
}

void Acquisition::TransferStep(const LinkStatus& status) {
  if (status.Queued != 0) {
    // The position includes queued bytes not yet read. The host caps it at the bar's maximum, and
    // the panel shows the capped value.
    const std::uint32_t shown = host_.SetProgress(bytesReceived_ + status.Queued);
    host_.SetStatusText(kBytesStatusPanel, BytesReadText(shown));
  }
  host_.SetStatusText(kTransferStatusPanel,
                      std::to_string(transferTicks_ / 20) + std::string(kSecondsSuffix));

  // Only a full block is read; a partial block stays queued for a later tick.
  if (status.Queued >= kBlockSize) {
    const std::size_t count = link_.Read(receiveBuffer_);
    // After the box, the transfer goes on only if the same acquisition still runs, and the short
    // block is still counted and appended.
    if (count != kBlockSize && !ShowErrorAndContinue(kBlockSizeErrorText)) return;
    bytesReceived_ += static_cast<std::uint32_t>(count);
    host_.SetProgress(bytesReceived_);
    host_.SetStatusText(kBytesStatusPanel, BytesReadText(bytesReceived_));
    std::array<Sample, kBlockSize> samples;
    for (std::size_t i = 0; i < count; ++i) {
      // The checksum is folded over the bytes as received, before their bit pairs are reordered.
      Crc8Update(runningCrc_, receiveBuffer_[i]);
      samples[i] = ReorderDeviceSample(receiveBuffer_[i]);
    }
    host_.AppendSamples(std::span(samples).first(count));
    // Example: a BufferSize of 4096 gives blocks 0 to 3. Block 0 arrives unasked after the acquire
    // packet. After blocks 0, 1 and 2 the next index is sent as the request, and nothing is sent
    // after block 3.
    const auto lastBlock = static_cast<std::uint8_t>((settings_.BufferSize >> 10) - 1u);
    if (blockIndex_ < lastBlock) {
      ++blockIndex_;
      WriteCommand(blockIndex_);
    }
  }

  // The last block may have been read on this very tick, so the checksum is asked for at once.
  if (bytesReceived_ >= settings_.BufferSize) {
    RequestChecksum();
    return;
  }
  ++transferTicks_;
  // Example: 4096 bytes give a time-out of 50 ticks, 2.5 s at 50 ms a tick, counted over the whole
  // transfer.
  if (transferTicks_ >= TransferTimeoutTicks(settings_.BufferSize)) {
    Stop(StopOrigin::Acquisition);
    const std::uint32_t session = session_;
    host_.ShowError(kResponseErrorText);
    // A GO pressed while the box was open owns panel 9 now.
    if (session_ == session) host_.SetStatusText(kBytesStatusPanel, kErrorStatusText);
  }
}

void Acquisition::RequestChecksum() {
  host_.SetTimer(false, interval_);
  host_.SetStatusText(kTransferStatusPanel, kCrcCheckingText);
  link_.Purge();
  WriteCommand(CmdChecksum);
  interval_ = kChecksumIntervalMs;
  state_ = StateCrcCheck;
  host_.SetTimer(true, interval_);
}

void Acquisition::CrcCheckStep() {
  // The timer stays off for this step. Each path rearms it through RequestChecksum, ends with
  // Stop, or returns after a box during which this acquisition was stopped or replaced.
  host_.SetTimer(false, interval_);
  const LinkStatus status = link_.QueryStatus();
  // A line error here asks for the checksum again instead of failing.
  if (status.LineError) {
    RequestChecksum();
    return;
  }
  if (status.Queued >= 1) {
    const std::size_t wanted = std::min<std::size_t>(status.Queued, kBlockSize);
    // A read that finds nothing after all (the line went away) counts as no answer rather than
    // comparing a stale byte.
    if (link_.Read(std::span(receiveBuffer_).first(wanted)) >= 1) {
      const std::uint8_t received = receiveBuffer_[0];
      // The device's byte must equal the CRC folded over every sample byte of this capture.
      if (received == runningCrc_) {
        host_.CaptureComplete();
      } else if (!ShowErrorAndContinue(CrcMismatchText(received, runningCrc_))) {
        return;
      }
      Stop(StopOrigin::Acquisition);
      return;
    }
  }
  // Reached when nothing was queued at this tick or the read came back empty.
  if (!ShowErrorAndContinue(kCrcNotSentErrorText)) return;
  Stop(StopOrigin::Acquisition);
}

// The pause is not slept on the user-interface thread: the timer is re-armed once with the
// pause, and the tick after it finishes the recovery.
void Acquisition::BeginLineErrorRecovery(std::uint32_t queued) {
  host_.SetTimer(false, interval_);
  // Capped at one block so that the discarding read fits receiveBuffer_.
  recoveryDropCount_ = std::min<std::uint32_t>(queued, kBlockSize);
  recoveryPending_ = true;
  host_.SetTimer(true, kLineErrorPauseMs);
}

void Acquisition::FinishLineErrorRecovery() {
  recoveryPending_ = false;
  // Discards the bytes that were queued when the error was seen; the purge then clears anything
  // that came after.
  link_.Read(std::span(receiveBuffer_).first(recoveryDropCount_));
  link_.Purge();
  // Ask again for what the line lost. Once every block is in, that is the checksum: asking
  // for the last block instead would bring 1024 sample bytes, the first of which would then be
  // taken for the checksum.
  WriteCommand(state_ == StateCrcCheck ? CmdChecksum : blockIndex_);
  host_.SetTimer(true, interval_);
}

void Acquisition::WriteCommand(std::uint8_t command) {
  const std::array<std::uint8_t, 1> packet{command};
  link_.Write(packet);
}

bool Acquisition::ShowErrorAndContinue(std::string_view text) {
  // The session is taken before the box because ShowError may let GO or STOP run. A changed
  // session or a stopped acquisition tells the caller not to go on.
  const std::uint32_t session = session_;
  host_.ShowError(text);
  return running_ && session_ == session;
}

}  // namespace kvx
