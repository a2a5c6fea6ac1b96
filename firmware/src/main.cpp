// The Korvex analyser on a Raspberry Pi Pico: the device's side of the protocol on two links at
// once, UART0 and the USB serial port, with GPIO2..GPIO9 as channels 1 to 8. Each link has a
// client of its own, who gets the answers to the commands that came in on it; there is one
// sampler, and its capture is the client's who armed it last. One loop does everything a little
// at a time: it takes the clients' bytes as they come, turns the captured pin bytes into the
// device's bytes and folds them into the checksum, and feeds the links, so that a command always
// gets through, even in the middle of a block or while the trigger is awaited. A byte goes out
// only once it has been turned; the checksum only once all of them have.
#include <stddef.h>
#include <stdint.h>

#include "device/crc8_update.h"
#include "flash_unique_id.h"
#include "hardware.h"
#include "sampler_program.h"
#include "sim/device_protocol.h"
#include "uart_link.h"
#include "usb_descriptors.h"
#include "usb_device.h"
#include "usb_serial.h"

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

bool InCapture(const uint8_t* bytes) {
  return bytes >= samples && bytes < samples + sizeof samples;
}

// The bytes of the latest capture as they are turned from pin order into the device's order.
struct Finishing {
  uint32_t Total = 0;
  uint32_t Done = 0;
  uint8_t Crc = 0;

  void Start(uint32_t count) {
    Total = count;
    Done = 0;
    Crc = 0;
  }
  // A few bytes per pass of the loop keep the links served at every rate.
  void Step() {
    const uint32_t end = Total - Done > kFinishStep ? Done + kFinishStep : Total;
    for (; Done < end; ++Done) {
      samples[Done] = DeviceByteFromPins(samples[Done]);
      kvx::Crc8Update(Crc, samples[Done]);
    }
  }
  bool Complete() const { return Done == Total; }
  // How many of the `count` bytes from `bytes` on are ready to go.
  size_t Ready(const uint8_t* bytes, size_t count) const {
    if (!InCapture(bytes)) return count;
    const auto index = static_cast<uint32_t>(bytes - samples);
    const uint32_t ready = index < Done ? Done - index : 0;
    return ready < count ? ready : count;
  }
  static constexpr uint32_t kFinishStep = 16;
};

// A client on one link: its own reading of the protocol, and the answer it is being sent.
struct Client {
  explicit Client(Link& link) : Connection(link) {}
  Link& Connection;
  kvx::sim::DeviceProtocol Protocol;
  Outgoing Answer;
  bool ChecksumAsked = false;  // answered as soon as every byte of the capture is done
  uint32_t LastByteAt = 0;
};

// The sampler and the latest capture, shared by the clients.
class Analyser {
 public:
  void Receive(Client& client, uint8_t byte);
  // The client went away: its answer, a packet it was sending and its acquisition end.
  void Drop(Client& client);
  // Hands the capture to its client once the sampler is through, and turns a few more bytes.
  void Step();
  // Feeds the client's link with what of its answer is ready.
  void Serve(Client& client);

 private:
  void StopCapture() {
    if (capturing_) StopSampler();
    capturing_ = false;
  }
  // The other client arms and takes the sampler over: what this one is being sent of the
  // capture, blocks or checksum, stops.
  void Disown(Client& client) {
    const uint8_t* next = client.Answer.Next;
    if (InCapture(next) || next == &finishing_.Crc) client.Answer.Set(nullptr, 0);
    client.ChecksumAsked = false;
  }

  kvx::sim::DeviceAcquire request_;
  Finishing finishing_;
  bool capturing_ = false;
  Client* owner_ = nullptr;  // whose capture the sampler takes, or took last
};

void Analyser::Receive(Client& client, uint8_t byte) {
  const kvx::sim::DeviceStep step = client.Protocol.Receive(byte);
  if (step.Action != DeviceAction::None) client.ChecksumAsked = false;
  const bool owner = &client == owner_;
  switch (step.Action) {
    case DeviceAction::None: break;
    case DeviceAction::Identify:
    case DeviceAction::PacketStarted:
    case DeviceAction::Quit:
      // The other client's acquisition goes on: these end only the sender's own.
      if (owner) StopCapture();
      if (step.Action == DeviceAction::Identify)
        client.Answer.Set(reinterpret_cast<const uint8_t*>(kvx::sim::kDeviceIdentification),
                          kvx::sim::kDeviceIdentificationLength);
      else
        client.Answer.Set(nullptr, 0);
      break;
    case DeviceAction::Arm:
      if (!owner && owner_ != nullptr) Disown(*owner_);
      owner_ = &client;
      request_ = step.Request;
      finishing_.Start(0);
      StartSampler(
          BuildSamplerProgram(request_), SamplerClockDivider(kSystemClockHz, request_.RateHz()),
          uint32_t{DeviceByteFromPins(request_.Second)} << 24, samples, request_.Samples());
      capturing_ = true;
      break;
    case DeviceAction::SendBlock:
      if (owner)
        client.Answer.Set(samples + step.Block * kvx::sim::kDeviceBlockSize,
                          kvx::sim::kDeviceBlockSize);
      break;
    case DeviceAction::SendChecksum:
      if (owner) {
        client.Answer.Set(nullptr, 0);
        client.ChecksumAsked = true;
      }
      break;
  }
}

void Analyser::Drop(Client& client) {
  if (&client == owner_) StopCapture();
  client.Protocol = kvx::sim::DeviceProtocol{};
  client.Answer.Set(nullptr, 0);
  client.ChecksumAsked = false;
}

void Analyser::Step() {
  if (capturing_ && SamplerFinished()) {
    StopCapture();
    finishing_.Start(request_.Samples());
    owner_->Protocol.Captured(request_.Blocks());
    owner_->Answer.Set(samples, kvx::sim::kDeviceBlockSize);  // block 0 goes out unasked
  }
  finishing_.Step();
}

void Analyser::Serve(Client& client) {
  if (client.ChecksumAsked && finishing_.Complete()) {
    client.ChecksumAsked = false;
    client.Answer.Set(&finishing_.Crc, 1);
  }
  Outgoing& answer = client.Answer;
  if (answer.Left == 0) {
    client.Connection.Idle();
    return;
  }
  const size_t ready = finishing_.Ready(answer.Next, answer.Left);
  if (ready == 0) return;
  const size_t sent = client.Connection.Send(answer.Next, ready);
  answer.Next += sent;
  answer.Left -= sent;
}

}  // namespace

int main() {
  StartClocks();
  StartChannelPins();
  uint8_t flashId[kFlashUniqueIdBytes];
  ReadFlashUniqueId(flashId);
  usb::SetSerialNumber(flashId);

  UartLink uart;
  uart.Start();
  UsbSerial serial;
  usb::Device usbDevice(serial);
  usbDevice.Start();

  Client clients[] = {Client(uart), Client(serial)};
  Analyser analyser;
  for (;;) {
    usbDevice.Poll();
    for (Client& client : clients) {
      uint8_t byte = 0;
      if (client.Connection.ClientLeft()) analyser.Drop(client);
      if (client.Connection.Receive(byte)) {
        client.LastByteAt = Microseconds();
        analyser.Receive(client, byte);
      } else if (client.Protocol.CurrentPhase() == kvx::sim::DeviceProtocol::Phase::Packet &&
                 Microseconds() - client.LastByteAt > kPacketGapMicroseconds) {
        client.Protocol.DropPacket();
      }
    }
    analyser.Step();
    for (Client& client : clients) analyser.Serve(client);
  }
}
