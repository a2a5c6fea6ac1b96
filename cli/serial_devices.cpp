/*
 * Lists serial devices and resolves `--port` values. FindSerialDevices puts the by-id links first,
 * sorted by path, then the ttyS, ttyUSB and ttyACM entries of devRoot, ordered by kind and then by
 * trailing number. ResolvePort takes any value with a slash as a path, and maps a name in
 * kPortNames to its device through DeviceForPort.
 */
#include "cli/serial_devices.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "cli/choices.h"
#include "settings/capture_settings.h"

namespace kvx::cli {

namespace {

namespace fs = std::filesystem;

// "ttyS10" -> ("ttyS", 10), so that ports sort by number.
std::tuple<std::string, long, std::string> NaturalKey(const std::string& name) {
  // Scans back over trailing digits: "ttyS10" gives ("ttyS", 10, "ttyS10") and "tty" gives ("tty",
  // -1, "tty"). Only the first nine digits are parsed, so std::stol meets at most 999999999.
  std::size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  const std::string number = name.substr(digits);
  return {name.substr(0, digits), number.empty() ? -1 : std::stol(number.substr(0, 9)), name};
}

bool HasUart(const std::string& ttyClassRoot, const std::string& name) {
  // Reads the integer in <ttyClassRoot>/<name>/type; only a value read as 0 leaves the port out.
  std::ifstream type(ttyClassRoot + '/' + name + "/type");
  int value = 0;
  // Without the attribute there is nothing to tell by; the port is listed.
  return !(type >> value) || value != 0;
}

std::vector<SerialDevice> ByIdLinks(const std::string& devRoot) {
  std::vector<SerialDevice> links;
  std::error_code error;
  const fs::path folder = fs::path(devRoot) / "serial" / "by-id";
  // With the error_code overload a missing by-id folder gives no entries instead of an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    std::error_code ignored;
    // When the link cannot be resolved its Target is left empty.
    const fs::path target = fs::weakly_canonical(entry.path(), ignored);
    links.push_back({entry.path().string(), ignored ? std::string() : target.string()});
  }
  std::sort(links.begin(), links.end(),
            [](const SerialDevice& a, const SerialDevice& b) { return a.Path < b.Path; });
  return links;
}

}  // namespace

std::vector<SerialDevice> FindSerialDevices(const std::string& devRoot,
                                            const std::string& ttyClassRoot) {
  std::vector<SerialDevice> devices = ByIdLinks(devRoot);
  std::vector<std::string> ports;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(devRoot, error)) {
    const std::string name = entry.path().filename().string();
    const auto [kind, number, whole] = NaturalKey(name);
    // Names with no trailing number, such as "ttyS" or "console", are skipped.
    if (number < 0) continue;
    if ((kind == "ttyS" && HasUart(ttyClassRoot, name)) || kind == "ttyUSB" || kind == "ttyACM")
      ports.push_back(name);
  }
  // Orders ttyS, then ttyUSB, then ttyACM, and by number within a kind, so ttyS2 comes before
  // ttyS10 where plain string order would put ttyS10 first.
  const auto rank = [](const std::string& name) {
    const auto [kind, number, whole] = NaturalKey(name);
    const int order = kind == "ttyS" ? 0 : kind == "ttyUSB" ? 1 : 2;
    return std::tuple(order, number);
  };
  std::sort(ports.begin(), ports.end(),
            [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  for (const std::string& name : ports)
    devices.push_back({(fs::path(devRoot) / name).string(), {}});
  return devices;
}

std::optional<PortTarget> ResolvePort(const QString& value, const EnvironmentLookup& environment,
                                      const PicoLookup& picos) {
  // A value with a slash is taken as a device path without checking that it exists; Name keeps the
  // text as given, and Device holds its local 8-bit bytes.
  if (value.contains(QLatin1Char('/')))
    return PortTarget{
        value.toStdString(), value.toLocal8Bit().toStdString(), PortRule::Standard, {}};
  const std::optional<qsizetype> index = Choices::Of(kPortNames).Find(value);
  // A value that is neither a path nor a port name gives nullopt.
  if (!index) return std::nullopt;
  const std::string name = kPortNames[*index];
  // When DeviceForPort finds nothing, the fields come from a default PortDevice.
  const PortDevice device = DeviceForPort(name, environment, picos).value_or(PortDevice{});
  return PortTarget{name, device.Path, device.Rule, device.SerialNumber};
}

}  // namespace kvx::cli
