#include "usb_serial.h"

#include "restart.h"
#include "usb_descriptors.h"

namespace kvx::pico {

namespace {

// The CDC requests of a serial port (PSTN subclass).
enum : uint8_t {
  kSetLineCoding = 0x20,
  kGetLineCoding = 0x21,
  kSetControlLineState = 0x22,
};
constexpr uint16_t kDtr = 1u << 0;
constexpr uint32_t kUsbBootBitRate = 1200;

}  // namespace

bool UsbSerial::Receive(uint8_t& byte) {
  if (receivedLeft_ == 0) return false;
  byte = *received_++;
  // The host's next packet is taken only once this one is read: until then it is refused (NAK)
  // and waits, so no byte is ever lost.
  if (--receivedLeft_ == 0) device_->Transfer(usb::kDataOutEndpoint, usb::kDataMaxPacket);
  return true;
}

size_t UsbSerial::Send(const uint8_t* bytes, size_t count) {
  if (device_ == nullptr || device_->Busy(usb::kDataInEndpoint)) return 0;
  const uint16_t length = count < usb::kDataMaxPacket ? count : usb::kDataMaxPacket;
  volatile uint8_t* buffer = device_->Buffer(usb::kDataInEndpoint);
  for (uint16_t i = 0; i < length; ++i) buffer[i] = bytes[i];
  device_->Transfer(usb::kDataInEndpoint, length);
  zeroLengthOwed_ = false;
  return length;
}

void UsbSerial::Idle() {
  // A host reads until a short packet: bytes that end on a full one would wait in its buffer
  // for more, so a zero-length packet closes them.
  if (!zeroLengthOwed_ || device_ == nullptr || device_->Busy(usb::kDataInEndpoint)) return;
  device_->Transfer(usb::kDataInEndpoint, 0);
  zeroLengthOwed_ = false;
}

bool UsbSerial::ClientLeft() {
  const bool left = clientLeft_;
  clientLeft_ = false;
  return left;
}

void UsbSerial::Configured(usb::Device& device, bool on) {
  clientLeft_ = true;
  receivedLeft_ = 0;
  zeroLengthOwed_ = false;
  device_ = nullptr;
  if (!on) return;
  device_ = &device;
  device.OpenEndpoint(usb::kNotificationEndpoint, usb::EndpointType::Interrupt);
  device.OpenEndpoint(usb::kDataOutEndpoint, usb::EndpointType::Bulk);
  device.OpenEndpoint(usb::kDataInEndpoint, usb::EndpointType::Bulk);
  device.Transfer(usb::kDataOutEndpoint, usb::kDataMaxPacket);
}

usb::Answer UsbSerial::Request(const usb::Setup& setup, const uint8_t* data) {
  if ((setup.Index & 0xff) != usb::kCommunicationInterface) return {};
  switch (setup.Request) {
    case kSetLineCoding:
      if (setup.Length != sizeof lineCoding_) return {};
      for (unsigned i = 0; i < sizeof lineCoding_; ++i) lineCoding_[i] = data[i];
      return {true};
    case kGetLineCoding: return {true, lineCoding_, sizeof lineCoding_};
    case kSetControlLineState:
      // Linux drops DTR when it closes a port: closed after being set to 1200 bit/s.
      usbBootAsked_ = !(setup.Value & kDtr) && BitRate() == kUsbBootBitRate;
      return {true};
    default: return {};
  }
}

void UsbSerial::RequestFinished(const usb::Setup& setup) {
  // Only once the host has its answer: the boot loader then takes the USB port over.
  if (setup.Request == kSetControlLineState && usbBootAsked_) RestartIntoUsbBoot();
}

void UsbSerial::BufferDone(usb::Device& device, uint8_t endpoint, uint16_t length) {
  if (endpoint == usb::kDataOutEndpoint) {
    received_ = device.Buffer(endpoint);
    receivedLeft_ = length;
    if (length == 0) device.Transfer(usb::kDataOutEndpoint, usb::kDataMaxPacket);
  } else if (endpoint == usb::kDataInEndpoint) {
    zeroLengthOwed_ = length == usb::kDataMaxPacket;
  }
}

uint32_t UsbSerial::BitRate() const {
  return lineCoding_[0] | lineCoding_[1] << 8 | lineCoding_[2] << 16 |
         static_cast<uint32_t>(lineCoding_[3]) << 24;
}

}  // namespace kvx::pico
