#pragma once
// A made-up sysfs tree with serial ports laid out as the kernel lays them out: a CDC ACM port (a
// Korvex Pico, or any other board) under its USB interface and device, a USB-to-serial
// adapter's port, a UART on the platform bus; each device folder with its uevent and subsystem
// link, each terminal linked from class/tty. Enough for the lookup of Korvex Picos, and for
// udevadm to run its rules against (with SYSTEMD_DEVICE_VERIFY_SYSFS=0, since it is no sysfs).
#include <filesystem>
#include <fstream>
#include <string>

namespace kvx::testing {

struct FakeUsbSerial {
  std::string Tty;                         // "ttyACM0" (cdc_acm) or "ttyUSB0" (a usb-serial port)
  std::string Product = "Korvex Pico";     // the USB product string
  std::string SerialNumber;                // empty: the device has none
  int Port = 1;                            // the device is 1-Port on USB bus 1
  std::string Manufacturer = "Korvex";
};

class FakeSysfs {
 public:
  explicit FakeSysfs(std::filesystem::path root) : root_(std::move(root)) {
    for (const char* folder : {"class/tty", "bus/usb/devices", "bus/usb-serial/devices",
                               "bus/platform/devices"})
      std::filesystem::create_directories(root_ / folder);
    Device(Hub(), "DEVTYPE=usb_device\nDRIVER=usb\n", "bus/usb");
  }

  const std::filesystem::path& Root() const { return root_; }

  void AddUsbSerial(const FakeUsbSerial& device) const {
    namespace fs = std::filesystem;
    const std::string name = "1-" + std::to_string(device.Port);
    const fs::path usb = Hub() / name;
    Device(usb,
           "MAJOR=189\nMINOR=" + std::to_string(device.Port) + "\nDEVNAME=bus/usb/001/00" +
               std::to_string(device.Port) + "\nDEVTYPE=usb_device\nDRIVER=usb\n" +
               "PRODUCT=2e8a/a/100\nBUSNUM=001\nDEVNUM=00" + std::to_string(device.Port) + "\n",
           "bus/usb");
    Write(usb / "idVendor", "2e8a");
    Write(usb / "idProduct", "000a");
    Write(usb / "manufacturer", device.Manufacturer);
    Write(usb / "product", device.Product);
    if (!device.SerialNumber.empty()) Write(usb / "serial", device.SerialNumber);
    Link(usb, root_ / "bus/usb/devices" / name);
    const bool acm = device.Tty.starts_with("ttyACM");
    const fs::path interface = usb / (name + ":1.0");
    Device(interface,
           std::string("DEVTYPE=usb_interface\nDRIVER=") + (acm ? "cdc_acm" : "ftdi_sio") + "\n",
           "bus/usb");
    Write(interface / "bInterfaceClass", acm ? "02" : "ff");
    Write(interface / "bInterfaceNumber", "00");
    fs::path parent = interface;
    if (!acm) {  // a usb-serial driver puts a port device between the interface and the tty
      parent = interface / device.Tty;
      Device(parent, "DRIVER=ftdi_sio\n", "bus/usb-serial");
    }
    AddTerminal(parent, device.Tty, acm ? 166 : 188);
  }

  // ttyS0 and the like, on the platform bus.
  void AddUart(const std::string& tty) const {
    const std::filesystem::path uart = root_ / "devices/platform/serial8250";
    Device(uart, "DRIVER=serial8250\n", "bus/platform");
    AddTerminal(uart, tty, 4);
    Write(uart / "tty" / tty / "type", "4");
  }

  // As the kernel does when the device goes: its folder and its links are gone.
  void Unplug(const FakeUsbSerial& device) const {
    const std::string name = "1-" + std::to_string(device.Port);
    std::filesystem::remove(root_ / "class/tty" / device.Tty);
    std::filesystem::remove(root_ / "bus/usb/devices" / name);
    std::filesystem::remove_all(Hub() / name);
  }

 private:
  std::filesystem::path Hub() const { return root_ / "devices/pci0000:00/0000:00:14.0/usb1"; }

  static void Write(const std::filesystem::path& path, const std::string& line) {
    std::ofstream(path) << line << '\n';
  }
  // A relative link, as sysfs has them.
  static void Link(const std::filesystem::path& target, const std::filesystem::path& link) {
    std::filesystem::create_directory_symlink(
        std::filesystem::relative(target, link.parent_path()), link);
  }
  void Device(const std::filesystem::path& folder, const std::string& uevent,
              const std::string& subsystem) const {
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "uevent") << uevent;
    if (!std::filesystem::is_symlink(folder / "subsystem"))
      Link(root_ / subsystem, folder / "subsystem");
  }
  void AddTerminal(const std::filesystem::path& parent, const std::string& tty, int major) const {
    const std::filesystem::path folder = parent / "tty" / tty;
    const std::string minor = tty.substr(tty.find_first_of("0123456789"));
    Device(folder, "MAJOR=" + std::to_string(major) + "\nMINOR=" + minor + "\nDEVNAME=" + tty + "\n",
           "class/tty");
    Write(folder / "dev", std::to_string(major) + ":" + minor);
    Link(parent, folder / "device");
    Link(folder, root_ / "class/tty" / tty);
  }

  std::filesystem::path root_;
};

}  // namespace kvx::testing
