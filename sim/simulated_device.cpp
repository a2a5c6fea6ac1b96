/*
 * Runs a simulated device behind a pseudo-terminal. The constructor opens the master side, keeps
 * the slave open in raw mode and starts a thread that loops in Run. Run reads client bytes from
 * the master, records them under mutex_ and feeds each one to model_. A reply replaces any answer
 * still being sent and is written back either at once or in chunks at the line's rate after the
 * reply's delay. The public readers take the same mutex, WaitForReceived sleeps on
 * receivedChanged_, and the destructor stops the thread through the wake pipe.
 */
#include "sim/simulated_device.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

namespace kvx::sim {

namespace {

using Clock = std::chrono::steady_clock;

// errno is read when the exception is built, so this must follow the failing call with nothing in
// between.
[[noreturn]] void ThrowSystemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The time the line needs for `bytes` bytes.
Clock::duration LineTime(std::size_t bytes) {
  // The multiplication happens in 64 bits before the division, so precision is kept: 64 bytes at
  // 3840 bytes a second give 64'000'000'000 / 3840 = 16'666'666 ns, about 16.7 ms.
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::nanoseconds(std::uint64_t{bytes} * 1'000'000'000u / kLineBytesPerSecond));
}

// Rounds up so poll never wakes before `when` (2.1 ms gives 3). The result is capped at 60 s so it
// fits an int; the loop recomputes the wait after each wake.
int MillisecondsUntil(Clock::time_point when, Clock::time_point now) {
  if (when <= now) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
  return static_cast<int>(std::min<long long>(ms, 60'000));
}

}  // namespace

SimulatedDevice::SimulatedDevice(SimulatorOptions options, std::optional<std::uint8_t> constantByte)
    : options_(options), model_(options.FaultMode, constantByte) {
  master_.Reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master_) ThrowSystemError("posix_openpt");
  // The slave path cannot be opened until the master has been granted and unlocked.
  if (::grantpt(master_.Get()) != 0 || ::unlockpt(master_.Get()) != 0) ThrowSystemError("unlockpt");
  std::array<char, 128> name{};
  if (::ptsname_r(master_.Get(), name.data(), name.size()) != 0) ThrowSystemError("ptsname_r");
  devicePath_ = name.data();
  // Without an open slave the master reads EIO whenever no client is connected; this descriptor
  // keeps the terminal alive across client sessions. It is never read.
  slaveKeeper_.Reset(::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
  if (!slaveKeeper_) ThrowSystemError("open pseudo-terminal");
  // Raw mode keeps the line discipline from echoing or translating bytes, so they pass unchanged
  // in both directions. Terminal settings belong to the terminal, so the keeper can set them for
  // later clients.
  termios tio{};
  if (::tcgetattr(slaveKeeper_.Get(), &tio) != 0) ThrowSystemError("tcgetattr");
  ::cfmakeraw(&tio);
  if (::tcsetattr(slaveKeeper_.Get(), TCSANOW, &tio) != 0) ThrowSystemError("tcsetattr");
  // A non-blocking master lets a full terminal buffer show up as EAGAIN instead of stalling the
  // loop, which must keep watching the wake pipe.
  if (::fcntl(master_.Get(), F_SETFL, ::fcntl(master_.Get(), F_GETFL) | O_NONBLOCK) != 0)
    ThrowSystemError("fcntl");
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) ThrowSystemError("pipe2");
  wakeRead_.Reset(wake[0]);
  wakeWrite_.Reset(wake[1]);
  // The thread starts last, so every member that Run touches is already set up.
  thread_ = std::thread([this] { Run(); });
}

SimulatedDevice::~SimulatedDevice() {
  const char stop = 1;
  // The write result is ignored: any byte makes the pipe readable, and Run returns on any event
  // from it. join also works when Run has already returned after a hang-up or a poll error.
  [[maybe_unused]] const ssize_t n = ::write(wakeWrite_.Get(), &stop, 1);
  thread_.join();
}

std::vector<std::uint8_t> SimulatedDevice::ReceivedBytes() const {
  const std::lock_guard lock(mutex_);
  return received_;
}

bool SimulatedDevice::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The predicate is checked before waiting, so this returns true at once when enough bytes have
  // already arrived.
  return receivedChanged_.wait_for(lock, timeout, [&] { return received_.size() >= count; });
}

std::vector<std::uint8_t> SimulatedDevice::LastCaptureDeviceBytes() const {
  const std::lock_guard lock(mutex_);
  return model_.LastCapture();
}

int SimulatedDevice::CapturesTaken() const {
  const std::lock_guard lock(mutex_);
  return model_.CapturesTaken();
}

void SimulatedDevice::Run() {
  std::vector<std::uint8_t> answer;  // what the device is sending now
  std::size_t sent = 0;
  Clock::time_point answerStart{};  // when its first byte may go; pacing counts from here
  bool hangUpAfter = false;
  bool hangUpScheduled = false;
  Clock::time_point hangUpAt{};
  // While the master's buffer is full no write is tried; POLLOUT is requested instead and clears
  // this flag.
  bool writeBlocked = false;
  std::array<std::uint8_t, 256> input{};

  for (;;) {
    Clock::time_point now = Clock::now();
    int timeout = -1;
    if (sent < answer.size() && !writeBlocked) {
      const std::size_t chunk =
          options_.Paced ? std::min(kPacedChunk, answer.size() - sent) : answer.size() - sent;
      // A paced chunk leaves when the line would have finished carrying it, so the client never
      // sees a byte earlier than a real line would deliver it.
      const Clock::time_point due = options_.Paced ? answerStart + LineTime(sent + chunk) : now;
      if (due <= now) {
        const ssize_t n = ::write(master_.Get(), answer.data() + sent, chunk);
        if (n > 0)
          sent += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EAGAIN)
          writeBlocked = true;
        else if (n < 0 && errno != EINTR)
          sent = answer.size();  // cannot send: drop the answer
        if (sent == answer.size() && hangUpAfter) {
          hangUpScheduled = true;
          hangUpAt = Clock::now() + kHangUpLinger;
        }
        // Loops without polling, so chunks that are already due go out back to back; input is read
        // only when nothing is due.
        continue;
      }
      timeout = MillisecondsUntil(due, now);
    }
    if (hangUpScheduled) {
      if (hangUpAt <= now) {
        // Closing both ends destroys the terminal, so the client sees the line drop.
        master_.Reset();
        slaveKeeper_.Reset();
        hungUp_ = true;
        return;
      }
      const int untilHangUp = MillisecondsUntil(hangUpAt, now);
      // A timeout of -1 means no send is pending, so the hang-up deadline alone bounds the wait.
      timeout = timeout < 0 ? untilHangUp : std::min(timeout, untilHangUp);
    }

    std::array<pollfd, 2> fds{
        {{wakeRead_.Get(), POLLIN, 0},
         {master_.Get(), static_cast<short>(POLLIN | (writeBlocked ? POLLOUT : 0)), 0}}};
    if (::poll(fds.data(), fds.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    if (fds[1].revents & (POLLERR | POLLNVAL)) return;
    if (fds[1].revents & POLLOUT) writeBlocked = false;
    // With only POLLOUT set, the loop goes back to sending.
    if (!(fds[1].revents & POLLIN)) continue;

    const ssize_t n = ::read(master_.Get(), input.data(), input.size());
    if (n <= 0) continue;
    // The time is taken again so that a reply's delay counts from when its request was read, not
    // from before the poll.
    now = Clock::now();
    const std::lock_guard lock(mutex_);
    for (ssize_t i = 0; i < n; ++i) {
      const std::uint8_t byte = input[static_cast<std::size_t>(i)];
      received_.push_back(byte);
      // Each byte goes to the model on its own. When one read completes several requests, the last
      // reply wins.
      std::optional<DeviceAnswer> reply = model_.Receive(byte);
      if (!reply) continue;
      answer = std::move(reply->Bytes);
      sent = 0;
      answerStart = now + (options_.Paced ? reply->Delay : Clock::duration::zero());
      hangUpAfter = reply->HangUpAfter;
      // A new answer cancels any hang-up scheduled for the answer before it.
      hangUpScheduled = false;
    }
    receivedChanged_.notify_all();
  }
}

}  // namespace kvx::sim
