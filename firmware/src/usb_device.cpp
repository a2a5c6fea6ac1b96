#include "usb_device.h"

#include "hardware.h"
#include "registers.h"
#include "usb_descriptors.h"

namespace kvx::pico::usb {

namespace {

using namespace usbctrl_dpram;

constexpr unsigned kEp0In = 0;
constexpr unsigned kEp0Out = 1;

constexpr unsigned BitOf(uint8_t endpoint) {
  return 2u * (endpoint & 0x0fu) + ((endpoint & kIn) ? 0u : 1u);
}
constexpr uint8_t EndpointOf(unsigned bit) {
  return static_cast<uint8_t>((bit / 2) | (bit % 2 ? 0 : kIn));
}
constexpr bool IsIn(unsigned bit) { return bit % 2 == 0; }
// Endpoint 0 has one buffer at a fixed place for both directions; the others follow, 64 bytes
// each, in the order of their bits.
constexpr uint32_t BufferAddress(unsigned bit) {
  return bit <= kEp0Out ? kEp0Buffer : kDataBuffers + kMaxPacket * (bit - 2);
}

// bmRequestType, bRequest and wValue of the standard requests.
constexpr uint8_t kTypeMask = 0x60;
constexpr uint8_t kStandard = 0x00;
constexpr uint8_t kClass = 0x20;
constexpr uint8_t kRecipientMask = 0x1f;
constexpr uint8_t kToDevice = 0;
constexpr uint8_t kToEndpoint = 2;
enum : uint8_t {
  kGetStatus = 0,
  kClearFeature = 1,
  kSetAddress = 5,
  kGetDescriptor = 6,
  kGetConfiguration = 8,
  kSetConfiguration = 9,
  kGetInterface = 10,
};
constexpr uint16_t kEndpointHalt = 0;
constexpr uint8_t kConfigurationValue = 1;
constexpr uint8_t kInterfaceCount = 2;

}  // namespace

void Device::Start() {
  ReleaseFromReset(resets::kUsbCtrl);
  // EP_ABORT is of no use on the first revisions of the chip (RP2040-E2).
  abortWorks_ = (Read(sysinfo::kChipId) >> sysinfo::kRevisionShift) >= 2;
  // A clean slate: no endpoint enabled, no buffer handed over.
  for (uint32_t address = kBase; address < kBase + kSize; address += 4) Write(address, 0);
  Write(usbctrl::kUsbMuxing, usbctrl::kUsbMuxingToPhy | usbctrl::kUsbMuxingSoftcon);
  // The Pico does not bring VBUS to the controller: the bus is there whenever the chip runs.
  Write(usbctrl::kUsbPwr, usbctrl::kUsbPwrVbusDetect | usbctrl::kUsbPwrVbusDetectOverrideEn);
  Write(usbctrl::kMainCtrl, usbctrl::kMainCtrlControllerEn);
  // BUFF_STATUS reports every buffer of endpoint 0 (and, by their INTERRUPT_PER_BUFF, those of
  // the other endpoints).
  Write(usbctrl::kSieCtrl, usbctrl::kSieCtrlEp0Int1Buf);
  // The pull-up on D+ tells the host that a full-speed device is there.
  SetBits(usbctrl::kSieCtrl, usbctrl::kSieCtrlPullupEn);
}

void Device::Poll() {
  if (Read(usbctrl::kSieStatus) & usbctrl::kSieStatusBusReset) {
    Write(usbctrl::kSieStatus, usbctrl::kSieStatusBusReset);
    BusReset();
  }
  if (Read(usbctrl::kIntr) & usbctrl::kIntrDevSof) {
    Read(usbctrl::kSofRd);
    lastSofAt_ = Microseconds();
  }
  if (heldBack_ != 0 && !InLateFrame()) {
    for (unsigned bit = 0; bit < 32; ++bit)
      if (heldBack_ & (1u << bit)) HandOver(bit, heldBackControl_[bit]);
    heldBack_ = 0;
  }
  if (const uint32_t done = Read(usbctrl::kBuffStatus); done != 0) {
    Write(usbctrl::kBuffStatus, done);
    for (unsigned bit = 0; bit < 32; ++bit)
      if (done & (1u << bit)) BufferDone(bit);
  }
  if (Read(usbctrl::kSieStatus) & usbctrl::kSieStatusSetupRec) {
    // Cleared before the packet is read: one that comes meanwhile is handled at the next call.
    Write(usbctrl::kSieStatus, usbctrl::kSieStatusSetupRec);
    SetupReceived();
  }
}

void Device::OpenEndpoint(uint8_t endpoint, EndpointType type) {
  const unsigned bit = BitOf(endpoint);
  Write(EpControl(endpoint & 0x0fu, !(endpoint & kIn)),
        kEpCtrlEnable | kEpCtrlInterruptPerBuff | static_cast<uint32_t>(type) << kEpCtrlTypeShift |
            (BufferAddress(bit) - kBase));
  data1_ &= ~(1u << bit);
  if (type == EndpointType::Bulk && IsIn(bit)) bulkIn_ |= 1u << bit;
}

volatile uint8_t* Device::Buffer(uint8_t endpoint) const {
  return reinterpret_cast<volatile uint8_t*>(BufferAddress(BitOf(endpoint)));
}

bool Device::Busy(uint8_t endpoint) const { return busy_ & (1u << BitOf(endpoint)); }

void Device::Transfer(uint8_t endpoint, uint16_t length) { Arm(BitOf(endpoint), length); }

void Device::BusReset() {
  // The bus was held in reset: no transaction is under way, and the host starts over at
  // address 0.
  Deconfigure();
  for (unsigned bit = 0; bit < 32; ++bit) Write(BufferControl(bit), 0);
  Write(usbctrl::kBuffStatus, ~0u);
  Write(usbctrl::kEpStallArm, 0);
  Write(usbctrl::kAddrEndp, 0);
  busy_ = heldBack_ = 0;
  stage_ = Stage::Idle;
  functionRequest_ = addressPending_ = false;
}

void Device::Deconfigure() {
  for (unsigned bit = kEp0Out + 1; bit < 32; ++bit)
    if (busy_ & (1u << bit)) Revoke(bit);
  bulkIn_ = 0;
  if (configuration_ != 0) function_.Configured(*this, false);
  configuration_ = 0;
}

void Device::BufferDone(unsigned bit) {
  const uint32_t mask = 1u << bit;
  if (!(busy_ & mask) || (heldBack_ & mask)) return;  // revoked since
  busy_ &= ~mask;
  const auto length = static_cast<uint16_t>(Read(BufferControl(bit)) & kBufCtrlLength);
  if (bit == kEp0In)
    ControlInDone();
  else if (bit == kEp0Out)
    ControlOutDone(length);
  else
    function_.BufferDone(*this, EndpointOf(bit), length);
}

void Device::SetupReceived() {
  // A request ends whatever the last one left on endpoint 0, a stall included.
  Revoke(kEp0In);
  Revoke(kEp0Out);
  ClearBits(usbctrl::kEpStallArm, usbctrl::kEp0InStall | usbctrl::kEp0OutStall);
  data1_ |= (1u << kEp0In) | (1u << kEp0Out);  // data and status stages start with DATA1
  stage_ = Stage::Idle;
  functionRequest_ = addressPending_ = false;
  const uint32_t first = Read(kSetupPacket);
  const uint32_t second = Read(kSetupPacket + 4);
  setup_ = {static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8),
            static_cast<uint16_t>(first >> 16), static_cast<uint16_t>(second),
            static_cast<uint16_t>(second >> 16)};
  switch (setup_.RequestType & kTypeMask) {
    case kStandard: StandardRequest(); break;
    case kClass: FunctionRequest(); break;
    default: Stall();
  }
}

void Device::StandardRequest() {
  const uint8_t recipient = setup_.RequestType & kRecipientMask;
  switch (setup_.Request) {
    case kGetStatus:  // bus-powered, no remote wake-up, no endpoint halted
      reply_[0] = reply_[1] = 0;
      Reply({true, reply_, 2});
      return;
    case kClearFeature:
      if (recipient != kToEndpoint || setup_.Value != kEndpointHalt || configuration_ == 0) break;
      RestartDataToggle(static_cast<uint8_t>(setup_.Index));
      Acknowledge();
      return;
    case kSetAddress:
      if (recipient != kToDevice) break;
      address_ = setup_.Value & 0x7f;
      addressPending_ = true;
      Acknowledge();
      return;
    case kGetDescriptor: {
      const Descriptor descriptor = FindDescriptor(setup_.Value >> 8, setup_.Value & 0xff);
      if (descriptor.Bytes == nullptr) break;
      Reply({true, descriptor.Bytes, descriptor.Length});
      return;
    }
    case kGetConfiguration:
      reply_[0] = configuration_;
      Reply({true, reply_, 1});
      return;
    case kSetConfiguration:
      if (setup_.Value > kConfigurationValue) break;
      Deconfigure();  // choosing the configuration again starts its endpoints afresh
      configuration_ = static_cast<uint8_t>(setup_.Value);
      if (configuration_ != 0) function_.Configured(*this, true);
      Acknowledge();
      return;
    case kGetInterface:  // each interface has its default setting only
      if (configuration_ == 0 || setup_.Index >= kInterfaceCount) break;
      reply_[0] = 0;
      Reply({true, reply_, 1});
      return;
  }
  // SET_FEATURE, SET_DESCRIPTOR, SYNCH_FRAME, and SET_INTERFACE, which a device with default
  // settings only may refuse.
  Stall();
}

void Device::FunctionRequest() {
  functionRequest_ = true;
  if (setup_.ToHost() || setup_.Length == 0) {
    Reply(function_.Request(setup_, nullptr));
  } else if (setup_.Length <= kMaxPacket) {
    stage_ = Stage::DataOut;
    Arm(kEp0Out, kMaxPacket);
  } else {
    Stall();
  }
}

void Device::Reply(const Answer& answer) {
  if (!answer.Accepted) {
    Stall();
  } else if (!setup_.ToHost() || setup_.Length == 0) {
    Acknowledge();
  } else {
    sending_ = answer.Data;
    sendingLeft_ = answer.Length < setup_.Length ? answer.Length : setup_.Length;
    // The host reads until a short packet or Length bytes: an answer shorter than that which
    // ends on a full packet is closed by a zero-length one.
    zeroLengthOwed_ = sendingLeft_ < setup_.Length && sendingLeft_ % kMaxPacket == 0;
    stage_ = Stage::DataIn;
    SendControlPacket();
  }
}

void Device::SendControlPacket() {
  const uint16_t length = sendingLeft_ < kMaxPacket ? sendingLeft_ : kMaxPacket;
  auto* buffer = reinterpret_cast<volatile uint8_t*>(kEp0Buffer);
  for (uint16_t i = 0; i < length; ++i) buffer[i] = sending_[i];
  sending_ += length;
  sendingLeft_ -= length;
  if (length < kMaxPacket) zeroLengthOwed_ = false;  // a short packet ends the data stage
  Arm(kEp0In, length);
}

void Device::ControlInDone() {
  if (stage_ == Stage::DataIn) {
    if (sendingLeft_ > 0 || zeroLengthOwed_) {
      SendControlPacket();
    } else {
      stage_ = Stage::StatusOut;
      Arm(kEp0Out, 0);
    }
  } else if (stage_ == Stage::StatusIn) {
    stage_ = Stage::Idle;
    // The status stage of SET_ADDRESS went out from address 0; the new one counts from now.
    if (addressPending_) Write(usbctrl::kAddrEndp, address_);
    addressPending_ = false;
    if (functionRequest_) function_.RequestFinished(setup_);
  }
}

void Device::ControlOutDone(uint16_t length) {
  if (stage_ == Stage::StatusOut) {
    stage_ = Stage::Idle;
    if (functionRequest_) function_.RequestFinished(setup_);
  } else if (stage_ == Stage::DataOut) {
    if (length != setup_.Length) {
      Stall();
      return;
    }
    const auto* buffer = reinterpret_cast<const volatile uint8_t*>(kEp0Buffer);
    for (uint16_t i = 0; i < length; ++i) received_[i] = buffer[i];
    Reply(function_.Request(setup_, received_));
  }
}

void Device::Acknowledge() {
  stage_ = Stage::StatusIn;
  Arm(kEp0In, 0);
}

void Device::Stall() {
  // Endpoint 0's STALL bits count only with its bits in EP_STALL_ARM, which the controller
  // clears at the next SETUP: the stall ends with the request.
  SetBits(usbctrl::kEpStallArm, usbctrl::kEp0InStall | usbctrl::kEp0OutStall);
  Write(BufferControl(kEp0In), kBufCtrlStall);
  Write(BufferControl(kEp0Out), kBufCtrlStall);
  stage_ = Stage::Idle;
  functionRequest_ = false;
}

void Device::RestartDataToggle(uint8_t endpoint) {
  const unsigned bit = BitOf(endpoint);
  const uint32_t mask = 1u << bit;
  if (bit <= kEp0Out) return;  // endpoint 0 starts every request with DATA1 anyway
  if (!(busy_ & mask)) {
    data1_ &= ~mask;
    return;
  }
  // A buffer already handed over goes again, as DATA0.
  const uint32_t control = (heldBack_ & mask) ? heldBackControl_[bit] : Read(BufferControl(bit));
  Revoke(bit);
  data1_ &= ~mask;
  Arm(bit, static_cast<uint16_t>(control & kBufCtrlLength));
}

void Device::Arm(unsigned bit, uint16_t length) {
  const uint32_t mask = 1u << bit;
  uint32_t control = length;
  if (data1_ & mask) control |= kBufCtrlData1Pid;
  if (IsIn(bit)) control |= kBufCtrlFull;
  data1_ ^= mask;
  busy_ |= mask;
  // RP2040-E15: a bulk IN buffer made available in the last 200 us of a frame can meet a late
  // IN token from some hubs (a Raspberry Pi 4's among them) and lock the controller up. It is
  // held back until the next frame has begun.
  if ((bulkIn_ & mask) && InLateFrame()) {
    heldBack_ |= mask;
    heldBackControl_[bit] = static_cast<uint16_t>(control);
    return;
  }
  HandOver(bit, control);
}

void Device::HandOver(unsigned bit, uint32_t control) {
  // The controller reads the register in its own clock domain and could see AVAILABLE with the
  // rest still old: everything else goes in first.
  Write(BufferControl(bit), control);
  __asm__ volatile("nop\n nop\n nop");
  Write(BufferControl(bit), control | kBufCtrlAvailable);
}

void Device::Revoke(unsigned bit) {
  const uint32_t mask = 1u << bit;
  const bool handedOver = (busy_ & mask) && !(heldBack_ & mask);
  // EP_ABORT makes the controller NAK the endpoint; EP_ABORT_DONE says it no longer looks at
  // the buffer.
  if (handedOver && abortWorks_) {
    SetBits(usbctrl::kEpAbort, mask);
    while (!(Read(usbctrl::kEpAbortDone) & mask)) {
    }
  }
  Write(BufferControl(bit), 0);
  if (handedOver && abortWorks_) {
    ClearBits(usbctrl::kEpAbort, mask);
    Write(usbctrl::kEpAbortDone, mask);
  }
  Write(usbctrl::kBuffStatus, mask);  // a completion not yet handled was the revoked buffer's
  busy_ &= ~mask;
  heldBack_ &= ~mask;
}

bool Device::InLateFrame() const {
  // From 800 to 998 us into the frame; from 700 us as the main loop counts, since it notices a
  // start of frame up to a pass of the loop late (its longest pass, turning 16 bytes of a
  // capture and filling a packet, takes under 80 us).
  return Microseconds() - lastSofAt_ - 700u < 298u;
}

}  // namespace kvx::pico::usb
