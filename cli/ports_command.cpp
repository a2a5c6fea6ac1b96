#include "cli/ports_command.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "cli/command_line.h"
#include "cli/output_file.h"
#include "cli/serial_devices.h"
#include "settings/capture_settings.h"

namespace kvx::cli {

int RunPorts(const QStringList& arguments) {
  const CommandSyntax syntax{
      QStringLiteral("ports"),
      {},
      QStringLiteral(
          "Lists what COM1 to COM4 stand for now (the device named by KORVEX_COM1 to "
          "KORVEX_COM4 when set, else /dev/ttyS0 to /dev/ttyS3) and the serial devices found: "
          "the links in /dev/serial/by-id with the device each leads to, the ttyS ports with a "
          "UART behind them, and ttyUSB and ttyACM adapters. Any of them can be given to "
          "'capture --port'."),
      Operands::None,
      {},
      {}};
  QCommandLineParser parser;
  if (const std::optional<int> done = ParseCommandLine(parser, syntax, arguments)) return *done;

  std::string text = "Ports:\n";
  for (const char* const name : kPortNames) {
    const std::optional<PortTarget> port =
        ResolvePort(QString::fromLatin1(name), ProcessEnvironment);
    text += "  " + port->Name + "  " + port->Device;
    struct stat info {};
    if (port->FromEnvironment) text += "  (KORVEX_" + port->Name + ")";
    if (::stat(port->Device.c_str(), &info) != 0) text += "  (no such device)";
    text += '\n';
  }
  text += "\nSerial devices:\n";
  const std::vector<SerialDevice> devices = FindSerialDevices();
  for (const SerialDevice& device : devices) {
    text += "  " + device.Path;
    if (!device.Target.empty()) text += " -> " + device.Target;
    text += '\n';
  }
  if (devices.empty()) text += "  none found\n";
  return WriteStandardOutput(syntax.Name, text);
}

}  // namespace kvx::cli
