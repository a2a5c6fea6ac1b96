#include "flash_unique_id.h"

#include "registers.h"

namespace kvx::pico {

namespace {

constexpr uint8_t kReadUniqueId = 0x4b;
constexpr unsigned kDummyBytes = 4;
constexpr unsigned kCommandBytes = 1 + kDummyBytes + kFlashUniqueIdBytes;
// No more bytes in flight than the receive FIFO (16 entries) holds.
constexpr unsigned kMaxInFlight = 8;

}  // namespace

// In RAM: the linker script copies .ram_text there with the data.
[[gnu::section(".ram_text"), gnu::noinline]] void ReadFlashUniqueId(
    uint8_t (&id)[kFlashUniqueIdBytes]) {
  // The boot loader left the SSI reading flash for the processor (XIP); it is set up again for
  // plain SPI, which the SSI accepts only while disabled.
  while (Read(ssi::kSr) & ssi::kSrBusy) {
  }
  const uint32_t xipCtrlr0 = Read(ssi::kCtrlr0);
  Write(ssi::kSsienr, 0);
  Write(ssi::kCtrlr0, ssi::kCtrlr0Spi8Bit);
  Write(ssi::kSer, 1);
  Write(ssi::kSsienr, 1);
  // The chip select stays low for the whole command, even should the FIFO run dry.
  Write(io_qspi::kSsCtrl, io_qspi::kOutoverLow);
  for (unsigned sent = 0, received = 0; received < kCommandBytes;) {
    const uint32_t status = Read(ssi::kSr);
    if (sent < kCommandBytes && sent - received < kMaxInFlight && (status & ssi::kSrTfnf)) {
      Write(ssi::kDr0, sent == 0 ? kReadUniqueId : 0);
      ++sent;
    }
    if (status & ssi::kSrRfne) {
      const uint8_t byte = static_cast<uint8_t>(Read(ssi::kDr0));
      if (received >= 1 + kDummyBytes) id[received - 1 - kDummyBytes] = byte;
      ++received;
    }
  }
  Write(io_qspi::kSsCtrl, 0);
  Write(ssi::kSsienr, 0);
  Write(ssi::kCtrlr0, xipCtrlr0);
  Write(ssi::kSsienr, 1);
}

}  // namespace kvx::pico
