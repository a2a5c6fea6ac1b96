#pragma once
// Finding the serial devices of this machine, and the device a `--port` value stands for.
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/serial_port.h"

namespace kvx::cli {

struct SerialDevice {
  std::string Path;    // "/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI_..."
  std::string Target;  // for a by-id link, the device it leads to; empty otherwise
  friend bool operator==(const SerialDevice&, const SerialDevice&) = default;
};

// The serial devices under `devRoot` (normally /dev): the links in serial/by-id with the device
// each leads to, then the ttyS ports that have a UART behind them (a type other than 0 under
// `ttyClassRoot`, normally /sys/class/tty; the kernel makes ttyS0..3 whether or not the
// hardware is there), then ttyUSB and ttyACM adapters; each kind in name order, ttyS2 before
// ttyS10.
std::vector<SerialDevice> FindSerialDevices(const std::string& devRoot = "/dev",
                                            const std::string& ttyClassRoot = "/sys/class/tty");

struct PortTarget {
  std::string Name;                    // "COM1", or the path as given
  std::string Device;                  // the device file it opens
  PortRule Rule = PortRule::Standard;  // how COMn got its device (a path: Standard)
  std::string SerialNumber;            // the Korvex Pico's, for PortRule::KorvexPico
};

// COM1..COM4 (in any case) as the window maps them, or a device path (anything with a '/') as it
// is; nullopt for anything else.
std::optional<PortTarget> ResolvePort(const QString& value, const EnvironmentLookup& environment,
                                      const PicoLookup& picos);

}  // namespace kvx::cli
