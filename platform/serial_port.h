#pragma once
// The serial port on POSIX termios. COM1..COM4 map to device files (see DeviceForPort); the
// port is opened exclusively, set to 38400 bit/s 8N1 without flow control and fully raw, and
// never blocks: reads take what is queued, the status query reports the driver's queue count and
// whether its line-error counters grew.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "device/serial_link.h"
#include "platform/korvex_pico.h"
#include "platform/unique_fd.h"

namespace kvx {

// Looks up an environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process environment.
std::optional<std::string> ProcessEnvironment(const std::string& name);

// Which rule gave a port name its device.
enum class PortRule {
  Environment,  // KORVEX_COMn names it
  KorvexPico,   // COM1 without KORVEX_COM1: the first Korvex Pico on USB
  Standard,     // /dev/ttyS0 to /dev/ttyS3
};

struct PortDevice {
  std::string Path;
  PortRule Rule = PortRule::Standard;
  std::string SerialNumber;  // the Korvex Pico's, for PortRule::KorvexPico
  friend bool operator==(const PortDevice&, const PortDevice&) = default;
};

// "COM1".."COM4" name KORVEX_COM1..KORVEX_COM4 when that variable is set and not empty;
// otherwise COM1 is the first Korvex Pico `picos` finds, when there is one; otherwise COM1..COM4
// are /dev/ttyS0../dev/ttyS3. Any other name maps to nothing.
std::optional<PortDevice> DeviceForPort(std::string_view portName,
                                        const EnvironmentLookup& environment,
                                        const PicoLookup& picos);

// Asks the board on that terminal to restart into its USB boot loader, as boards with a USB
// serial port commonly take it (the "1200 bit/s touch"): opens it, sets 1200 bit/s with DTR
// raised and hang-up on close, and closes it, so that DTR drops while the line is at 1200 bit/s.
// A terminal another program holds (exclusively, or locked as this program locks its port) is
// left alone. Returns 0, or why it could not, as an errno value.
int RequestBootLoader(const std::string& devicePath);

class SerialPort final : public SerialLink {
 public:
  SerialPort();
  explicit SerialPort(EnvironmentLookup environment, PicoLookup picos = KorvexPicosPluggedIn);
  ~SerialPort() override;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  bool Open(std::string_view portName) override;
  // Opens a device file by path, with the same exclusivity and line settings as Open.
  bool OpenDevice(const std::string& devicePath);
  bool IsOpen() const override { return fd_.Valid(); }
  void Purge() override;
  void Write(std::span<const std::uint8_t> bytes) override;
  LinkStatus QueryStatus() override;
  std::size_t Read(std::span<std::uint8_t> destination) override;
  void Close() override;

  // The descriptor while open (for inspecting the line settings), otherwise -1.
  int NativeHandle() const { return fd_.Get(); }
  // Why the last Open or OpenDevice failed, as an errno value (EBUSY for a port another program
  // holds, ENODEV for a name that maps to no device); 0 after a successful one.
  int OpenError() const { return openError_; }

 private:
  // The driver's running counts of the line errors the status query reports.
  struct ErrorCounters {
    std::int32_t Frame = 0, Overrun = 0, Parity = 0, Break = 0, BufferOverrun = 0;
    friend bool operator==(const ErrorCounters&, const ErrorCounters&) = default;
  };
  static std::optional<ErrorCounters> ReadErrorCounters(int fd);

  EnvironmentLookup environment_;
  PicoLookup picos_;
  UniqueFd fd_;
  std::optional<ErrorCounters> lastCounters_;  // nullopt where the driver keeps none
  int openError_ = 0;
};

}  // namespace kvx
