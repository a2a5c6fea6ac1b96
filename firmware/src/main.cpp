// The Korvex analyser on a Raspberry Pi Pico: the device's side of the protocol over UART0, with
// GPIO2..GPIO9 as channels 1 to 8. One loop does everything a little at a time: it takes the
// client's bytes as they come, turns the captured pin bytes into the device's bytes and folds
// them into the checksum, and feeds the transmitter, so that a command always gets through, even
// in the middle of a block or while the trigger is awaited. A byte goes out only once it has been
// turned; the checksum only once all of them have.
#include <stddef.h>
#include <stdint.h>

#include "device/crc8_update.h"
#include "hardware.h"
#include "sampler_program.h"
#include "sim/device_protocol.h"

namespace {

using namespace kvx::pico;
using kvx::sim::DeviceAction;

alignas(4) uint8_t samples[kvx::sim::kDeviceMaxSamples];

// The client writes an acquire packet in one go. A packet whose bytes stop coming is a stray
// 0x41 (or a modem's "AT"): it is dropped, so that it cannot swallow the next GO's commands.
constexpr uint32_t kPacketGapMicroseconds = 10'000;

constexpr bool EveryRateDividesWhole() {
  for (const uint32_t rate : kvx::sim::kDeviceRatesHz)
    if (SamplerClockDivider(kSystemClockHz, rate) == 0) return false;
  return true;
}
static_assert(EveryRateDividesWhole(), "a sampling rate is not a whole division of clk_sys");

// The bytes still to go out. A new answer replaces whatever of the previous one is unsent.
struct Outgoing {
  const uint8_t* Next = nullptr;
  size_t Left = 0;
  void Set(const uint8_t* bytes, size_t length) {
    Next = bytes;
    Left = length;
  }
};

// The bytes of the latest capture as they are turned from pin order into the device's order.
struct Finishing {
  uint32_t Total = 0;
  uint32_t Done = 0;
  uint8_t Crc = 0;
  bool ChecksumAsked = false;  // answered as soon as every byte is done

  void Start(uint32_t count) {
    Total = count;
    Done = 0;
    Crc = 0;
    ChecksumAsked = false;
  }
  // A few bytes per pass of the loop keep the serial line served at every rate.
  void Step() {
    const uint32_t end = Total - Done > kFinishStep ? Done + kFinishStep : Total;
    for (; Done < end; ++Done) {
      samples[Done] = DeviceByteFromPins(samples[Done]);
      kvx::Crc8Update(Crc, samples[Done]);
    }
  }
  bool Complete() const { return Done == Total; }
  bool Ready(const uint8_t* byte) const {
    return byte < samples || byte >= samples + sizeof samples ||
           static_cast<uint32_t>(byte - samples) < Done;
  }
  static constexpr uint32_t kFinishStep = 16;
};

}  // namespace

int main() {
  StartCrystalClock();
  StartSerialAndPins();

  kvx::sim::DeviceProtocol protocol;
  kvx::sim::DeviceAcquire request;
  Outgoing outgoing;
  Finishing finishing;
  bool capturing = false;
  uint32_t lastByteAt = 0;
  const auto* identification = reinterpret_cast<const uint8_t*>(kvx::sim::kDeviceIdentification);

  for (;;) {
    uint8_t byte = 0;
    if (!SerialReceive(byte)) {
      if (protocol.CurrentPhase() == kvx::sim::DeviceProtocol::Phase::Packet &&
          Microseconds() - lastByteAt > kPacketGapMicroseconds)
        protocol.DropPacket();
    } else {
      lastByteAt = Microseconds();
      const kvx::sim::DeviceStep step = protocol.Receive(byte);
      if (step.Action != DeviceAction::None) finishing.ChecksumAsked = false;
      switch (step.Action) {
        case DeviceAction::None: break;
        case DeviceAction::Identify:
        case DeviceAction::PacketStarted:
        case DeviceAction::Quit:
          if (capturing) StopSampler();
          capturing = false;
          if (step.Action == DeviceAction::Identify)
            outgoing.Set(identification, kvx::sim::kDeviceIdentificationLength);
          else
            outgoing.Set(nullptr, 0);
          break;
        case DeviceAction::Arm:
          request = step.Request;
          finishing.Start(0);
          StartSampler(
              BuildSamplerProgram(request), SamplerClockDivider(kSystemClockHz, request.RateHz()),
              uint32_t{DeviceByteFromPins(request.Second)} << 24, samples, request.Samples());
          capturing = true;
          break;
        case DeviceAction::SendBlock:
          outgoing.Set(samples + step.Block * kvx::sim::kDeviceBlockSize,
                       kvx::sim::kDeviceBlockSize);
          break;
        case DeviceAction::SendChecksum:
          outgoing.Set(nullptr, 0);
          finishing.ChecksumAsked = true;
          break;
      }
    }
    if (capturing && SamplerFinished()) {
      StopSampler();
      capturing = false;
      finishing.Start(request.Samples());
      protocol.Captured(request.Blocks());
      outgoing.Set(samples, kvx::sim::kDeviceBlockSize);  // block 0 goes out unasked
    }
    finishing.Step();
    if (finishing.ChecksumAsked && finishing.Complete()) {
      finishing.ChecksumAsked = false;
      outgoing.Set(&finishing.Crc, 1);
    }
    if (outgoing.Left > 0 && finishing.Ready(outgoing.Next) && SerialHasRoom()) {
      SerialWriteByte(*outgoing.Next++);
      --outgoing.Left;
    }
  }
}
