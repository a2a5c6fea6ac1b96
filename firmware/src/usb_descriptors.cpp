/*
 * Answers a host's GET_DESCRIPTOR requests for a full-speed composite device that carries one CDC
 * ACM serial port. The device and configuration descriptors are packed structs fixed at compile
 * time and handed out as pointer and length. String descriptors are widened from single-byte text
 * into one shared buffer when asked for, so each one holds only until the next string is built.
 * The serial number reads as zeros until SetSerialNumber writes the flash's unique ID into it in
 * hex, which main does before it starts the USB device.
 */
#include "usb_descriptors.h"

namespace kvx::pico::usb {

namespace {

// These values are the string indexes the device descriptor names and the positions in kStrings
// below; kStringCount is how many there are, and index 0 is the list of languages rather than
// text.
enum StringIndex : uint8_t { kLanguages, kManufacturer, kProduct, kSerialNumber, kStringCount };

// Descriptor type codes for the structs below; 0x24 marks the class-specific descriptors that CDC
// puts inside an interface.
constexpr uint8_t kInterfaceDescriptor = 4;
constexpr uint8_t kEndpointDescriptor = 5;
constexpr uint8_t kInterfaceAssociationDescriptor = 11;
constexpr uint8_t kClassSpecificInterface = 0x24;
constexpr uint8_t kCdcClass = 0x02;
constexpr uint8_t kAcmSubclass = 0x02;
constexpr uint8_t kCdcDataClass = 0x0a;
// Transfer types for an endpoint's bmAttributes.
constexpr uint8_t kBulk = 2;
constexpr uint8_t kInterrupt = 3;

// The descriptors field by field, named as in the USB 2.0 and CDC 1.2 standards; packed, they are
// the bytes a host reads (the chip is little-endian, as USB is).
struct [[gnu::packed]] DeviceDescriptor {
  // Both header fields have defaults, so the designated initialisers further down give only the
  // remaining fields. Packed, sizeof is exactly the byte count on the wire: 18 for this struct.
  uint8_t bLength = sizeof(DeviceDescriptor);
  uint8_t bDescriptorType = kDeviceDescriptor;
  uint16_t bcdUSB;
  uint8_t bDeviceClass;
  uint8_t bDeviceSubClass;
  uint8_t bDeviceProtocol;
  uint8_t bMaxPacketSize0;
  uint16_t idVendor;
  uint16_t idProduct;
  uint16_t bcdDevice;
  uint8_t iManufacturer;
  uint8_t iProduct;
  uint8_t iSerialNumber;
  uint8_t bNumConfigurations;
};

struct [[gnu::packed]] ConfigurationDescriptor {
  uint8_t bLength = sizeof(ConfigurationDescriptor);
  uint8_t bDescriptorType = kConfigurationDescriptor;
  // This counts the configuration descriptor and every descriptor after it, not this struct alone.
  uint16_t wTotalLength;
  uint8_t bNumInterfaces;
  uint8_t bConfigurationValue;
  uint8_t iConfiguration;
  uint8_t bmAttributes;
  uint8_t bMaxPower;  // in 2 mA
};

struct [[gnu::packed]] InterfaceAssociationDescriptor {
  uint8_t bLength = sizeof(InterfaceAssociationDescriptor);
  uint8_t bDescriptorType = kInterfaceAssociationDescriptor;
  uint8_t bFirstInterface;
  uint8_t bInterfaceCount;
  uint8_t bFunctionClass;
  uint8_t bFunctionSubClass;
  uint8_t bFunctionProtocol;
  uint8_t iFunction;
};

struct [[gnu::packed]] InterfaceDescriptor {
  uint8_t bLength = sizeof(InterfaceDescriptor);
  uint8_t bDescriptorType = kInterfaceDescriptor;
  uint8_t bInterfaceNumber;
  uint8_t bAlternateSetting;
  uint8_t bNumEndpoints;
  uint8_t bInterfaceClass;
  uint8_t bInterfaceSubClass;
  uint8_t bInterfaceProtocol;
  uint8_t iInterface;
};

struct [[gnu::packed]] EndpointDescriptor {
  uint8_t bLength = sizeof(EndpointDescriptor);
  uint8_t bDescriptorType = kEndpointDescriptor;
  uint8_t bEndpointAddress;
  uint8_t bmAttributes;
  uint16_t wMaxPacketSize;
  uint8_t bInterval;
};

// CDC functional descriptors.
struct [[gnu::packed]] HeaderDescriptor {
  // CDC names its length field bFunctionLength; the subtype fixed in each struct (0x00, 0x01,
  // 0x02, 0x06) is what tells a host which functional descriptor it is reading.
  uint8_t bFunctionLength = sizeof(HeaderDescriptor);
  uint8_t bDescriptorType = kClassSpecificInterface;
  uint8_t bDescriptorSubtype = 0x00;
  uint16_t bcdCDC;
};

struct [[gnu::packed]] CallManagementDescriptor {
  uint8_t bFunctionLength = sizeof(CallManagementDescriptor);
  uint8_t bDescriptorType = kClassSpecificInterface;
  uint8_t bDescriptorSubtype = 0x01;
  uint8_t bmCapabilities;
  uint8_t bDataInterface;
};

struct [[gnu::packed]] AbstractControlManagementDescriptor {
  uint8_t bFunctionLength = sizeof(AbstractControlManagementDescriptor);
  uint8_t bDescriptorType = kClassSpecificInterface;
  uint8_t bDescriptorSubtype = 0x02;
  uint8_t bmCapabilities;
};

struct [[gnu::packed]] UnionDescriptor {
  uint8_t bFunctionLength = sizeof(UnionDescriptor);
  uint8_t bDescriptorType = kClassSpecificInterface;
  uint8_t bDescriptorSubtype = 0x06;
  uint8_t bControlInterface;
  uint8_t bSubordinateInterface0;
};

// The whole configuration, as GET_DESCRIPTOR sends it.
struct [[gnu::packed]] SerialPortConfiguration {
  // Member order is the order the host reads the descriptors in, and packing leaves no gaps
  // between them, so sizeof this struct is the wTotalLength the configuration reports.
  ConfigurationDescriptor configuration;
  InterfaceAssociationDescriptor association;
  InterfaceDescriptor communication;
  HeaderDescriptor header;
  CallManagementDescriptor callManagement;
  AbstractControlManagementDescriptor abstractControlManagement;
  UnionDescriptor functionalUnion;
  EndpointDescriptor notification;
  InterfaceDescriptor data;
  EndpointDescriptor dataOut;
  EndpointDescriptor dataIn;
};

// A composite device (class EFh, subclass 02h, protocol 01h): the serial port's two interfaces
// are tied together by an interface association, as hosts expect of such a device.
constexpr DeviceDescriptor kDevice{
    .bcdUSB = 0x0200,
    .bDeviceClass = 0xef,
    .bDeviceSubClass = 0x02,
    .bDeviceProtocol = 0x01,
    .bMaxPacketSize0 = kEp0MaxPacket,
    .idVendor = kVendorId,
    .idProduct = kProductId,
    .bcdDevice = 0x0100,
    .iManufacturer = kManufacturer,
    .iProduct = kProduct,
    .iSerialNumber = kSerialNumber,
    .bNumConfigurations = 1,
};

// wTotalLength comes to 75 bytes: 9 + 8 + 9 + 5 + 5 + 4 + 5 + 7 + 9 + 7 + 7. A bMaxPower of 50
// asks the host for 100 mA.
constexpr SerialPortConfiguration kConfiguration{
    .configuration = {.wTotalLength = sizeof(SerialPortConfiguration),
                      .bNumInterfaces = 2,
                      .bConfigurationValue = 1,
                      .iConfiguration = 0,
                      .bmAttributes = 0x80,  // bus-powered
                      .bMaxPower = 50},
    .association = {.bFirstInterface = kCommunicationInterface,
                    .bInterfaceCount = 2,
                    .bFunctionClass = kCdcClass,
                    .bFunctionSubClass = kAcmSubclass,
                    .bFunctionProtocol = 0,
                    .iFunction = 0},
    // Protocol 0: no AT commands, so that modem managers leave the port alone.
    .communication = {.bInterfaceNumber = kCommunicationInterface,
                      .bAlternateSetting = 0,
                      .bNumEndpoints = 1,
                      .bInterfaceClass = kCdcClass,
                      .bInterfaceSubClass = kAcmSubclass,
                      .bInterfaceProtocol = 0,
                      .iInterface = 0},
    .header = {.bcdCDC = 0x0120},
    // Calls are not the device's business; the data interface carries the data.
    .callManagement = {.bmCapabilities = 0, .bDataInterface = kDataInterface},
    // SET_LINE_CODING, GET_LINE_CODING and SET_CONTROL_LINE_STATE; no break.
    .abstractControlManagement = {.bmCapabilities = 0x02},
    .functionalUnion = {.bControlInterface = kCommunicationInterface,
                        .bSubordinateInterface0 = kDataInterface},
    .notification = {.bEndpointAddress = kNotificationEndpoint,
                     .bmAttributes = kInterrupt,
                     .wMaxPacketSize = kNotificationMaxPacket,
                     .bInterval = 16},  // ms
    .data = {.bInterfaceNumber = kDataInterface,
             .bAlternateSetting = 0,
             .bNumEndpoints = 2,
             .bInterfaceClass = kCdcDataClass,
             .bInterfaceSubClass = 0,
             .bInterfaceProtocol = 0,
             .iInterface = 0},
    .dataOut = {.bEndpointAddress = kDataOutEndpoint,
                .bmAttributes = kBulk,
                .wMaxPacketSize = kDataMaxPacket,
                .bInterval = 0},
    .dataIn = {.bEndpointAddress = kDataInEndpoint,
               .bmAttributes = kBulk,
               .wMaxPacketSize = kDataMaxPacket,
               .bInterval = 0},
};

// The returned bytes point into `fields` itself, so it must outlive the transfer; kDevice and
// kConfiguration have static storage.
template <typename Fields>
Descriptor BytesOf(const Fields& fields) {
  return {reinterpret_cast<const uint8_t*>(&fields), sizeof fields};
}

// One language ID, low byte first, after the length and type bytes.
constexpr uint8_t kEnglishUs[] = {4, kStringDescriptor, 0x09, 0x04};
// The null entries sit at kLanguages and kSerialNumber, which FindDescriptor answers before it
// looks in this table, so neither null reaches BuildString.
constexpr const char* kStrings[] = {nullptr, "Korvex", "Korvex Pico", nullptr};
static_assert(sizeof kStrings / sizeof kStrings[0] == kStringCount);

// Two hex digits per ID byte and a terminator; SetSerialNumber writes only the digits, so the
// terminator stays.
char serialNumber[2 * kFlashUniqueIdBytes + 1] = "0000000000000000";

// A string descriptor in UTF-16, built when asked for; the control transfer sends it from here.
uint8_t stringDescriptor[2 + 2 * 32];

// Each byte of text becomes a UTF-16 code unit whose high byte is zero. Length is always even and
// the buffer holds 66 bytes, so the check stops the loop at 32 characters and longer text is cut
// short. "Korvex" gives 2 + 2 × 6 = 14 bytes.
Descriptor BuildString(const char* text) {
  uint8_t length = 2;
  for (; *text != '\0' && length < sizeof stringDescriptor; ++text) {
    stringDescriptor[length++] = static_cast<uint8_t>(*text);
    stringDescriptor[length++] = 0;
  }
  stringDescriptor[0] = length;
  stringDescriptor[1] = kStringDescriptor;
  return {stringDescriptor, length};
}

}  // namespace

// An empty Descriptor means there is nothing to send for that type and index. Only index 0 exists
// for the device and configuration descriptors, and string indexes from kStringCount up find
// nothing.
Descriptor FindDescriptor(uint8_t type, uint8_t index) {
  switch (type) {
    case kDeviceDescriptor: return index == 0 ? BytesOf(kDevice) : Descriptor{};
    case kConfigurationDescriptor: return index == 0 ? BytesOf(kConfiguration) : Descriptor{};
    case kStringDescriptor:
      if (index == kLanguages) return {kEnglishUs, sizeof kEnglishUs};
      // Like every built string, this one lives in stringDescriptor and is overwritten by the next
      // request for a string.
      if (index == kSerialNumber) return BuildString(serialNumber);
      if (index < kStringCount) return BuildString(kStrings[index]);
      return {};
    default: return {};  // a full-speed device has no device qualifier
  }
}

// Each ID byte gives two digits, high nibble first: 0x3A becomes "3A". Both nibbles fall in 0..15,
// so the kHex lookup cannot run past its sixteen digits.
void SetSerialNumber(const uint8_t (&id)[kFlashUniqueIdBytes]) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned i = 0; i < kFlashUniqueIdBytes; ++i) {
    serialNumber[2 * i] = kHex[id[i] >> 4];
    serialNumber[2 * i + 1] = kHex[id[i] & 0xf];
  }
}

}  // namespace kvx::pico::usb
