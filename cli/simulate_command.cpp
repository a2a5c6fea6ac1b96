/*
 * Runs the simulate command: it reads the options, starts a simulated analyser on a
 * pseudo-terminal, can link a chosen path to that terminal, prints the terminal's path and then
 * waits for SIGINT or SIGTERM. CreateLink and LinkRemover work as a pair: the link is made only
 * once the device exists, and the remover's destructor deletes it when RunSimulate returns, but
 * only if it still points at the device. The help text and the accepted --fault names both come
 * from sim::AllFaults, in the same order. The stop signals are blocked before the device starts,
 * so that sigtimedwait is what receives them.
 */
#include "cli/simulate_command.h"

#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <system_error>

#include "cli/choices.h"
#include "cli/command_line.h"
#include "cli/output_file.h"
#include "sim/simulated_device.h"
#include "sim/target_signals.h"

namespace kvx::cli {

namespace {

// Makes `path` a symbolic link to `target`; returns the error text, or an empty string.
QString CreateLink(const std::string& path, const std::string& target, bool replace) {
  // Without replace, an existing entry at path makes symlink fail with EEXIST, and that is
  // reported as the path already existing.
  if (!replace) {
    if (::symlink(target.c_str(), path.c_str()) == 0) return {};
    if (errno == EEXIST) return QString::fromStdString(ExistsText(path));
    return CannotWriteText(path, errno);
  }
  // Made beside the old one and renamed over it, so the path never points nowhere.
  const std::string temporary = path + ".korvex-" + std::to_string(::getpid());
  ::unlink(temporary.c_str());
  // The error names the user's path, not the temporary name.
  if (::symlink(target.c_str(), temporary.c_str()) != 0) return CannotWriteText(path, errno);
  // rename puts the new link over the old one in a single step. If it fails, the temporary link is
  // deleted so that no stray entry is left behind.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    // The error text is built before unlink, which can change errno.
    const QString error = CannotWriteText(path, errno);
    ::unlink(temporary.c_str());
    return error;
  }
  return {};
}

// Removes the link at exit, unless someone has pointed it elsewhere meanwhile.
class LinkRemover {
 public:
  LinkRemover(std::string path, std::string target)
      : path_(std::move(path)), target_(std::move(target)) {}
  LinkRemover(const LinkRemover&) = delete;
  LinkRemover& operator=(const LinkRemover&) = delete;
  // readlink does not end its result with a NUL, so only the first `length` bytes are compared. If
  // the path is missing or is no longer a link, readlink returns -1 and nothing is removed.
  ~LinkRemover() {
    std::string current(4096, '\0');
    const ssize_t length = ::readlink(path_.c_str(), current.data(), current.size());
    if (length >= 0 && current.substr(0, static_cast<std::size_t>(length)) == target_)
      ::unlink(path_.c_str());
  }

 private:
  std::string path_;
  std::string target_;
};

// Each name's index matches its index in sim::AllFaults, and RunSimulate relies on this to map a
// found name to its Mode.
Choices FaultChoices() {
  QStringList names;
  for (const sim::FaultInfo& fault : sim::AllFaults()) names << Choices::Text(fault.Name);
  return Choices(names);
}

QString FaultList() {
  QStringList names;
  for (const sim::FaultInfo& fault : sim::AllFaults())
    names << QStringLiteral("%1 (%2)").arg(Choices::Text(fault.Name),
                                           Choices::Text(fault.Description));
  return names.join(QStringLiteral(", "));
}

// What the simulated analyser sees on its eight channels, so that a capture of it can be read,
// triggered on and decoded knowingly.
QString SignalsText() {
  const auto n = [](std::uint64_t value) { return QString::number(value); };
  // Integer division by the samples per bit. For example, with a bit of 100 samples at 2 MHz the
  // result would be 20000.
  const auto baud = [](std::uint64_t hz) { return QString::number(hz / sim::kUartBitLength); };
  QString text = QStringLiteral(
                     "What it samples repeats every %1 samples: %2 with every line low "
                     "(where the default trigger, every level L, fires), then %3 of "
                     "activity.\n\n")
                     .arg(n(sim::kFrameLength), n(sim::kPauseLength),
                          n(sim::kFrameLength - sim::kPauseLength));
  // trimmed() removes whitespace around kUartText, so that none of it shows up inside the quotes.
  text += QStringLiteral(
              "ch1: a UART, 8N1, a bit every %1 samples (%2 baud at 2MHz, %3 at "
              "200kHz, %4 at 20kHz, %5 at 2kHz), sending \"%6\" and CR LF over and "
              "over; ch2, ch3, ch4: SPI select (active low), clock and data, mode 0, "
              "most significant bit first, a clock every %7 samples; ch5, ch6, ch7: "
              "a three-bit counter, ch5 its highest bit, a step every %8 samples; "
              "ch8: a PWM with a period of %9 samples whose duty cycle steps through "
              "25, 50 and 75 %.")
              .arg(n(sim::kUartBitLength), baud(2'000'000), baud(200'000), baud(20'000),
                   baud(2'000), QString::fromLatin1(sim::kUartText).trimmed(),
                   n(sim::kSpiClockLength), n(sim::kCounterStep), n(sim::kPwmPeriod));
  return text;
}

}  // namespace

int RunSimulate(const QStringList& arguments) {
  const QCommandLineOption link(QStringLiteral("link"),
                                QStringLiteral("Also make PATH a symbolic link to the terminal "
                                               "(removed at exit)."),
                                QStringLiteral("PATH"));
  const QCommandLineOption force(QStringLiteral("force"),
                                 QStringLiteral("Replace an existing PATH given with --link."));
  const QCommandLineOption unpaced(QStringLiteral("unpaced"),
                                   QStringLiteral("Send as fast as the terminal takes bytes, "
                                                  "instead of at 38400 bit/s."));
  const QCommandLineOption fault(
      QStringLiteral("fault"),
      QStringLiteral("Misbehave on purpose: ") + FaultList() + QLatin1Char('.'),
      QStringLiteral("NAME"));
  const CommandSyntax syntax{
      QStringLiteral("simulate"),
      QStringLiteral("[options]"),
      QStringLiteral("Runs a simulated analyser on a pseudo-terminal and prints the terminal's "
                     "path; point a port at it (KORVEX_COM1=PATH, or capture --port PATH) and "
                     "press GO. Runs until SIGINT or SIGTERM, then exits with status 0.\n\n") +
          SignalsText(),
      Operands::None,
      {},
      {link, force, unpaced, fault}};
  const QString& name = syntax.Name;
  QCommandLineParser parser;
  // A value here means parsing has already decided the outcome, and that exit status is returned
  // unchanged.
  if (const std::optional<int> done = ParseCommandLine(parser, syntax, arguments)) return *done;

  sim::SimulatorOptions options;
  // Paced unless --unpaced is given.
  options.Paced = !parser.isSet(unpaced);
  if (parser.isSet(fault)) {
    const Choices faults = FaultChoices();
    const std::optional<qsizetype> index = faults.Find(parser.value(fault));
    if (!index)
      return UsageError(
          name, BadValueText(QStringLiteral("--fault"), faults.Listed(), parser.value(fault)));
    // The index is valid for AllFaults because FaultChoices lists the faults in the same order.
    options.FaultMode = sim::AllFaults()[static_cast<std::size_t>(*index)].Mode;
  }

  const std::string linkPath = parser.value(link).toStdString();
  struct stat existing {};
  // Without --force, anything already at PATH is refused before the device starts. lstat also
  // finds a dangling link. CreateLink still reports EEXIST if something appears at PATH in the
  // meantime.
  if (parser.isSet(link) && !parser.isSet(force) && ::lstat(linkPath.c_str(), &existing) == 0)
    return UsageError(name, QString::fromStdString(ExistsText(linkPath)));

  // Blocked before the simulator's thread starts, so that the thread inherits the mask and the
  // signals come to sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // If these signals were left unblocked, their default action would end the process without
  // running LinkRemover's destructor, and the link would be left behind.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::optional<sim::SimulatedDevice> device;
  try {
    // The device is kept in an optional so that it can be built inside the try block yet still be
    // used after it.
    device.emplace(options);
  } catch (const std::system_error& error) {
    return Fail(name, QString::fromLocal8Bit(error.what()));
  }
  std::optional<LinkRemover> linkRemover;
  if (parser.isSet(link)) {
    const std::string& path = linkPath;
    // An empty --link value passes the lstat check, because lstat fails on an empty path, so it is
    // refused here instead.
    if (path.empty()) return UsageError(name, QStringLiteral("--link needs a path"));
    const QString error = CreateLink(path, device->DevicePath(), parser.isSet(force));
    if (!error.isEmpty()) return Fail(name, error);
    // The remover is made only after the link is in place, so a failed attempt never removes a
    // file that belongs to someone else.
    linkRemover.emplace(path, device->DevicePath());
  }
  // The path is printed only after the link exists, so a reader of standard output finds the link
  // ready. The flush matters when stdout is a pipe, since nothing more is printed afterwards.
  std::printf("%s\n", device->DevicePath().c_str());
  std::fflush(stdout);

  // Waits for SIGINT or SIGTERM, looking in now and then for a device that has hung up.
  bool toldHangUp = false;
  const timespec lookAgain{0, 200'000'000};
  // sigtimedwait returns -1 on a timeout and a signal number once SIGINT or SIGTERM is taken, so
  // the loop ends only on one of them.
  while (::sigtimedwait(&stopSignals, nullptr, &lookAgain) < 0) {
    // The hang-up is reported once, and the simulator keeps waiting for a stop signal.
    if (!toldHangUp && device->HungUp()) {
      PrintError(name, QStringLiteral("the device has hung up; %1 is gone")
                           .arg(QString::fromStdString(device->DevicePath())));
      toldHangUp = true;
    }
  }
  // Either signal gives status 0. On return the link is removed before the device, because objects
  // are destroyed in the reverse order of their creation.
  return kExitOk;
}

}  // namespace kvx::cli
