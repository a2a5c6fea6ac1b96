#include "platform/korvex_pico.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <tuple>

#include "platform/unique_fd.h"

namespace kvx {

namespace {

namespace fs = std::filesystem;

// A USB string descriptor holds at most 126 characters; the kernel hands them on as UTF-8.
constexpr std::size_t kMaxAttributeBytes = 512;

// One line of a sysfs attribute, without its line feed; nullopt when it cannot be read.
std::optional<std::string> ReadAttribute(const fs::path& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return std::nullopt;
  std::array<char, kMaxAttributeBytes> buffer{};
  const ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
  if (n < 0) return std::nullopt;
  std::string value(buffer.data(), static_cast<std::size_t>(n));
  if (const std::size_t end = value.find('\n'); end != std::string::npos) value.resize(end);
  return value;
}

std::string Printable(std::string text) {
  for (char& c : text)
    if (c < 0x21 || c > 0x7e) c = '?';
  return text;
}

// The USB device a terminal belongs to: for a CDC ACM port the terminal's device is the USB
// interface, whose parent folder is the USB device. Empty for anything not on USB.
fs::path UsbDeviceOf(const fs::path& terminal) {
  std::error_code error;
  const fs::path interface = fs::canonical(terminal / "device", error);
  if (error) return {};
  const fs::path device = interface.parent_path();
  const fs::path subsystem = fs::read_symlink(device / "subsystem", error);
  if (error || subsystem.filename() != "usb") return {};
  return device;
}

}  // namespace

std::vector<KorvexPico> FindKorvexPicos(const std::string& sysfsRoot) {
  std::vector<KorvexPico> picos;
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(sysfsRoot) / "class" / "tty", error)) {
    const fs::path usb = UsbDeviceOf(entry.path());
    if (usb.empty() || ReadAttribute(usb / "product") != kKorvexPicoProduct) continue;
    picos.push_back({"/dev/" + entry.path().filename().string(),
                     Printable(ReadAttribute(usb / "serial").value_or(std::string()))});
  }
  // ttyACM2 before ttyACM10.
  const auto key = [](const KorvexPico& pico) {
    return std::tuple(pico.SerialNumber, pico.Device.size(), pico.Device);
  };
  std::sort(picos.begin(), picos.end(),
            [&](const KorvexPico& a, const KorvexPico& b) { return key(a) < key(b); });
  return picos;
}

std::vector<KorvexPico> KorvexPicosPluggedIn() { return FindKorvexPicos("/sys"); }

}  // namespace kvx
