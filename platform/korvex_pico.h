#pragma once
// Finding the Korvex Picos plugged into USB: the terminals whose USB device calls itself "Korvex
// Pico", read from sysfs. The kernel's own attributes of a USB device (product, serial) are all
// it takes, so no udev database or daemon is needed: it works alike in a container or a chroot.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvx {

// The product string the Korvex firmware gives its USB device.
inline constexpr std::string_view kKorvexPicoProduct = "Korvex Pico";

struct KorvexPico {
  std::string Device;        // "/dev/ttyACM0"
  std::string SerialNumber;  // the USB serial number, unique per board; empty when it has none
  friend bool operator==(const KorvexPico&, const KorvexPico&) = default;
};

// The Korvex Picos in the sysfs tree at `sysfsRoot`, by serial number (then device), so that
// the same board comes first whatever the order they were plugged in. The serial number is
// outside input: anything but printable ASCII in it becomes '?'.
std::vector<KorvexPico> FindKorvexPicos(const std::string& sysfsRoot);

// The Korvex Picos plugged in now (under /sys).
std::vector<KorvexPico> KorvexPicosPluggedIn();

using PicoLookup = std::function<std::vector<KorvexPico>()>;

}  // namespace kvx
