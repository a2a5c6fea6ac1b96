/*
 * Builds the report of the `ports` command as one string and writes it to standard output in a
 * single call. First come COM1 to COM4 as ResolvePort maps them, each with the rule that chose its
 * device and a note when that device file is missing. Then the Korvex Picos found, then the
 * devices from FindSerialDevices. USB is looked at once, and that list is handed to ResolvePort
 * through a lookup that returns it.
 */
#include "cli/ports_command.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/output_file.h"
#include "cli/serial_devices.h"
#include "settings/capture_settings.h"

namespace kvx::cli {

namespace {

// Why COMn stands for its device: "(KORVEX_COM1)", "(the first Korvex Pico on USB, serial number
// E6614C31)", "(KORVEX_COM2 not set)".
std::string RuleText(const PortTarget& port) {
  // For port "COM2" the variable is "KORVEX_COM2".
  const std::string variable = "KORVEX_" + port.Name;
  switch (port.Rule) {
    case PortRule::Environment: return "(" + variable + ")";
    case PortRule::KorvexPico:
      return "(the first Korvex Pico on USB" +
             (port.SerialNumber.empty() ? "" : ", serial number " + port.SerialNumber) + ")";
    case PortRule::Standard: break;
  }
  // The fallback: only the first port name can take a Korvex Pico, so only its text adds that none
  // was on USB, as in "(KORVEX_COM1 not set, no Korvex Pico on USB)".
  return "(" + variable + " not set" +
         (port.Name == kPortNames[0] ? ", no Korvex Pico on USB)" : ")");
}

}  // namespace

int RunPorts(const QStringList& arguments) {
  const CommandSyntax syntax{
      QStringLiteral("ports"),
      {},
      QStringLiteral(
          "Lists what COM1 to COM4 stand for now, and why: the device named by KORVEX_COM1 to "
          "KORVEX_COM4 when set; else, for COM1, the first Korvex Pico plugged into USB (by "
          "serial number); else /dev/ttyS0 to /dev/ttyS3. Then the Korvex Picos on USB with "
          "their serial numbers, and the serial devices found: the links in /dev/serial/by-id "
          "with the device each leads to, the ttyS ports with a UART behind them, and ttyUSB and "
          "ttyACM adapters. Any of them can be given to 'capture --port'."),
      Operands::None,
      {},
      {}};
  QCommandLineParser parser;
  if (const std::optional<int> done = ParseCommandLine(parser, syntax, arguments)) return *done;

  // One look at USB serves every line, so that they cannot disagree.
  const std::vector<KorvexPico> picos = KorvexPicosPluggedIn();
  // The lookup returns the list read above instead of looking at USB again, so all four ports and
  // the Pico section see the same Picos.
  const PicoLookup found = [&picos] { return picos; };
  std::string text = "Ports:\n";
  for (const char* const name : kPortNames) {
    const std::optional<PortTarget> port =
        ResolvePort(QString::fromLatin1(name), ProcessEnvironment, found);
    text += "  " + port->Name + "  " + port->Device + "  " + RuleText(*port);
    struct stat info {};
    // stat follows links; a missing device stays listed, marked, instead of being dropped.
    if (::stat(port->Device.c_str(), &info) != 0) text += "  (no such device)";
    text += '\n';
  }
  text += "\nKorvex Picos on USB:\n";
  for (const KorvexPico& pico : picos)
    text += "  " + pico.Device +
            (pico.SerialNumber.empty() ? "" : "  serial number " + pico.SerialNumber) + '\n';
  // An empty section still gets its heading, followed by "none found".
  if (picos.empty()) text += "  none found\n";
  text += "\nSerial devices:\n";
  const std::vector<SerialDevice> devices = FindSerialDevices();
  for (const SerialDevice& device : devices) {
    text += "  " + device.Path;
    if (!device.Target.empty()) text += " -> " + device.Target;
    text += '\n';
  }
  if (devices.empty()) text += "  none found\n";
  // Both the status and any error line come from WriteStandardOutput.
  return WriteStandardOutput(syntax.Name, text);
}

}  // namespace kvx::cli
