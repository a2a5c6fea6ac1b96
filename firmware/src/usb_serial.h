#pragma once
// The USB serial port (CDC ACM) as a link to a client: the bytes of its bulk endpoints, and the
// class requests a serial port driver makes. It needs nothing from the host but the
// configuration: DTR and RTS may stay low and the line coding unset, and any bit rate is taken
// (the bytes go at USB's speed whatever it says). Only the boot loader's "1200 bit/s touch" does
// something: a port opened at 1200 bit/s and closed again restarts the chip as the boot ROM's USB
// drive, so that a firmware update needs no button.
#include "link.h"
#include "usb_device.h"

namespace kvx::pico {

class UsbSerial final : public Link, public usb::Function {
 public:
  bool Receive(uint8_t& byte) override;
  size_t Send(const uint8_t* bytes, size_t count) override;
  void Idle() override;
  bool ClientLeft() override;

  void Configured(usb::Device& device, bool on) override;
  usb::Answer Request(const usb::Setup& setup, const uint8_t* data) override;
  void RequestFinished(const usb::Setup& setup) override;
  void BufferDone(usb::Device& device, uint8_t endpoint, uint16_t length) override;

 private:
  uint32_t BitRate() const;

  usb::Device* device_ = nullptr;  // while configured
  // dwDTERate, bCharFormat, bParityType, bDataBits: 38400 bit/s, 8N1 until the host says.
  uint8_t lineCoding_[7] = {0x00, 0x96, 0x00, 0x00, 0, 0, 8};
  const volatile uint8_t* received_ = nullptr;
  uint16_t receivedLeft_ = 0;
  bool zeroLengthOwed_ = false;  // the last packet sent was full and nothing followed it yet
  bool usbBootAsked_ = false;
  bool clientLeft_ = false;
};

}  // namespace kvx::pico
