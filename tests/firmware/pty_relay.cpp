// korvex-pty-relay: a pseudo-terminal whose other side is this program's standard input and
// output, so that a device emulated in another process (the Pico firmware under Node) can be
// opened by a client like a serial port. The terminal's path is the first line on standard error;
// then every byte a client writes to the terminal comes out on standard output, and every byte
// on standard input goes to the client. It ends when standard input closes.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void Fail(const char* what) {
  std::perror(what);
  std::exit(1);
}

// Writes all of `count` bytes; the descriptor may be non-blocking.
void WriteAll(int fd, const char* bytes, ssize_t count) {
  while (count > 0) {
    const ssize_t written = ::write(fd, bytes, static_cast<size_t>(count));
    if (written < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        pollfd wait{fd, POLLOUT, 0};
        ::poll(&wait, 1, 100);
        continue;
      }
      Fail("write");
    }
    bytes += written;
    count -= written;
  }
}

}  // namespace

int main() {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) Fail("posix_openpt");
  std::array<char, 128> name{};
  if (::ptsname_r(master, name.data(), name.size()) != 0) Fail("ptsname_r");
  // An open slave keeps the master from reading EIO between clients; raw, so that nothing is
  // echoed or translated before a client sets the line up.
  const int keeper = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  termios tio{};
  if (keeper < 0 || ::tcgetattr(keeper, &tio) != 0) Fail("open pseudo-terminal");
  ::cfmakeraw(&tio);
  if (::tcsetattr(keeper, TCSANOW, &tio) != 0) Fail("tcsetattr");
  std::fprintf(stderr, "%s\n", name.data());
  std::fflush(stderr);

  std::array<char, 4096> buffer{};
  for (;;) {
    std::array<pollfd, 2> fds{{{STDIN_FILENO, POLLIN, 0}, {master, POLLIN, 0}}};
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      Fail("poll");
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
      if (count <= 0) return 0;
      WriteAll(master, buffer.data(), count);
    }
    if (fds[1].revents & POLLIN) {
      const ssize_t count = ::read(master, buffer.data(), buffer.size());
      if (count > 0) WriteAll(STDOUT_FILENO, buffer.data(), count);
    }
  }
}
