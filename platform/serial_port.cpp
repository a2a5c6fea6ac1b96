#include "platform/serial_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "settings/capture_settings.h"

namespace kvx {

namespace {

using Clock = std::chrono::steady_clock;

// A command is at most seven bytes; if the driver cannot take them within this time the line
// is stuck and the acquisition's own time-outs take over.
constexpr auto kWriteBudget = std::chrono::milliseconds(50);
// How long Close lets the Quit byte leave the driver before the port goes.
constexpr auto kDrainBudget = std::chrono::milliseconds(100);

// 38400 8N1, no parity checking, no hardware or software flow control, and every byte value
// passed through untouched in both directions (a zero byte is sample data, not a break marker).
void MakeRawLine(termios& tio) {
  tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY | INPCK);
  tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, B38400);
  cfsetospeed(&tio, B38400);
}

// Opens a terminal that no one else holds, for reading and writing, without blocking and
// without making it the controlling terminal; `tio` gets its settings. Returns 0 or the errno.
int OpenFreeTerminal(const std::string& devicePath, UniqueFd& fd, termios& tio) {
  UniqueFd opened(::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!opened) return errno;
  if (tcgetattr(opened.Get(), &tio) != 0) return errno;  // not a terminal
  // TIOCEXCL keeps other openers out, except the superuser, who gets in anyway; so a terminal
  // already marked exclusive by someone else is refused here too, and the advisory lock stops a
  // second instance of this program. Both checks come before an opener marks the terminal: the
  // mark belongs to the terminal, and a refused opener must not touch the holder's.
  int heldExclusively = 0;
  if (::ioctl(opened.Get(), TIOCGEXCL, &heldExclusively) == 0 && heldExclusively != 0) return EBUSY;
  if (::flock(opened.Get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? EBUSY : errno;
  fd = std::move(opened);
  return 0;
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<PortDevice> DeviceForPort(std::string_view portName,
                                        const EnvironmentLookup& environment,
                                        const PicoLookup& picos) {
  for (int i = 0; i < kPortCount; ++i) {
    if (portName != kPortNames[i]) continue;
    if (environment) {
      const std::optional<std::string> named = environment("KORVEX_" + std::string(portName));
      if (named && !named->empty()) return PortDevice{*named, PortRule::Environment, {}};
    }
    if (i == 0 && picos) {
      const std::vector<KorvexPico> found = picos();
      if (!found.empty())
        return PortDevice{found.front().Device, PortRule::KorvexPico, found.front().SerialNumber};
    }
    return PortDevice{"/dev/ttyS" + std::to_string(i), PortRule::Standard, {}};
  }
  return std::nullopt;
}

int RequestBootLoader(const std::string& devicePath) {
  UniqueFd fd;
  termios tio{};
  if (const int error = OpenFreeTerminal(devicePath, fd, tio)) return error;
  cfsetispeed(&tio, B1200);
  cfsetospeed(&tio, B1200);
  tio.c_cflag |= HUPCL | CLOCAL | CREAD;
  if (tcsetattr(fd.Get(), TCSANOW, &tio) != 0) return errno;
  // Opening raised DTR unless the line was at 0 bit/s; it must be up for the close to drop it.
  // A pseudo-terminal has no modem lines, so a failure here means nothing.
  int dtr = TIOCM_DTR;
  ::ioctl(fd.Get(), TIOCMBIS, &dtr);
  // The close drops DTR. Whatever it reports comes too late to matter: the board may be gone
  // already.
  fd.Reset();
  return 0;
}

SerialPort::SerialPort() : SerialPort(ProcessEnvironment) {}

SerialPort::SerialPort(EnvironmentLookup environment, PicoLookup picos)
    : environment_(std::move(environment)), picos_(std::move(picos)) {}

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(std::string_view portName) {
  const std::optional<PortDevice> device = DeviceForPort(portName, environment_, picos_);
  if (!device) {
    Close();
    openError_ = ENODEV;
    return false;
  }
  return OpenDevice(device->Path);
}

bool SerialPort::OpenDevice(const std::string& devicePath) {
  Close();
  const auto fail = [this](int error) {
    openError_ = error;
    return false;
  };
  UniqueFd fd;
  termios tio{};
  if (const int error = OpenFreeTerminal(devicePath, fd, tio)) return fail(error);
  if (::ioctl(fd.Get(), TIOCEXCL) != 0) return fail(errno);
  MakeRawLine(tio);
  tcsetattr(fd.Get(), TCSANOW, &tio);
  // Opening raised DTR and RTS; the device expects both off. A pseudo-terminal has no modem
  // lines, so a failure here means nothing.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd.Get(), TIOCMBIC, &lines);
  lastCounters_ = ReadErrorCounters(fd.Get());
  fd_ = std::move(fd);
  openError_ = 0;
  return true;
}

void SerialPort::Purge() {
  if (!fd_) return;
  tcflush(fd_.Get(), TCIFLUSH);
  tcflush(fd_.Get(), TCOFLUSH);
}

void SerialPort::Write(std::span<const std::uint8_t> bytes) {
  if (!fd_) return;
  const auto deadline = Clock::now() + kWriteBudget;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_.Get(), bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return;  // the line is gone (hang-up, unplugged adapter)
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return;
    pollfd waitFor{fd_.Get(), POLLOUT, 0};
    ::poll(&waitFor, 1, static_cast<int>(left.count()));
  }
}

std::optional<SerialPort::ErrorCounters> SerialPort::ReadErrorCounters(int fd) {
  serial_icounter_struct counts{};
  if (::ioctl(fd, TIOCGICOUNT, &counts) != 0) return std::nullopt;
  return ErrorCounters{counts.frame, counts.overrun, counts.parity, counts.brk, counts.buf_overrun};
}

LinkStatus SerialPort::QueryStatus() {
  LinkStatus status;
  if (!fd_) return status;
  int queued = 0;
  if (::ioctl(fd_.Get(), FIONREAD, &queued) == 0 && queued > 0)
    status.Queued = static_cast<std::uint32_t>(queued);
  if (lastCounters_) {
    if (const std::optional<ErrorCounters> now = ReadErrorCounters(fd_.Get())) {
      status.LineError = *now != *lastCounters_;
      lastCounters_ = now;
    }
  }
  return status;
}

std::size_t SerialPort::Read(std::span<std::uint8_t> destination) {
  if (!fd_) return 0;
  std::size_t done = 0;
  while (done < destination.size()) {
    const ssize_t n = ::read(fd_.Get(), destination.data() + done, destination.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // nothing more queued (EAGAIN or 0), or the line is gone
  }
  return done;
}

void SerialPort::Close() {
  if (!fd_) return;
  const auto deadline = Clock::now() + kDrainBudget;
  for (;;) {
    int pending = 0;
    if (::ioctl(fd_.Get(), TIOCOUTQ, &pending) != 0 || pending <= 0) break;
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The exclusive flag belongs to the terminal, not to this descriptor: it would outlive the
  // close wherever another descriptor keeps the terminal open (the simulated device does).
  ::ioctl(fd_.Get(), TIOCNXCL);
  ::flock(fd_.Get(), LOCK_UN);
  fd_.Reset();
}

}  // namespace kvx
