#pragma once
// What the analyser tells a USB host about itself: a Raspberry Pi Pico's USB serial port (CDC
// ACM, as Linux's cdc_acm driver and every other system's own driver take it) named "Korvex
// Pico", with the flash's unique ID as its serial number. Korvex finds its device by that name.
#include <stdint.h>

#include "flash_unique_id.h"

namespace kvx::pico::usb {

// The IDs Raspberry Pi's SDK gives a Pico's USB serial port.
inline constexpr uint16_t kVendorId = 0x2e8a;
inline constexpr uint16_t kProductId = 0x000a;

inline constexpr uint8_t kEp0MaxPacket = 64;
inline constexpr uint8_t kCommunicationInterface = 0;
inline constexpr uint8_t kDataInterface = 1;
inline constexpr uint8_t kNotificationEndpoint = 0x81;  // interrupt IN: serial state, never sent
inline constexpr uint8_t kDataOutEndpoint = 0x02;       // bulk OUT: the client's bytes
inline constexpr uint8_t kDataInEndpoint = 0x82;        // bulk IN: the analyser's bytes
inline constexpr uint16_t kNotificationMaxPacket = 16;
inline constexpr uint16_t kDataMaxPacket = 64;

enum DescriptorType : uint8_t {
  kDeviceDescriptor = 1,
  kConfigurationDescriptor = 2,
  kStringDescriptor = 3,
};

struct Descriptor {
  const uint8_t* Bytes = nullptr;  // null: there is no such descriptor
  uint16_t Length = 0;
};

// The descriptor of that type and index, as GET_DESCRIPTOR asks for it.
Descriptor FindDescriptor(uint8_t type, uint8_t index);

// The serial number string: the ID's bytes in hexadecimal, first byte first.
void SetSerialNumber(const uint8_t (&id)[kFlashUniqueIdBytes]);

}  // namespace kvx::pico::usb
