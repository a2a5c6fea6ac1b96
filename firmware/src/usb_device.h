#pragma once
// The RP2040's USB controller as a full-speed device, polled from the main loop: endpoint 0 with
// the standard requests (enumeration, configuration, endpoint halt), and single-buffered
// endpoints for the one function the device carries. The controller and the processor share
// each endpoint's buffer control register; the datasheet's rules for that are kept here: the
// AVAILABLE bit comes after the rest, a buffer handed over is left alone until it is done or
// revoked, and the address is taken only when SET_ADDRESS's status stage is through.
#include <stddef.h>
#include <stdint.h>

namespace kvx::pico::usb {

inline constexpr uint8_t kIn = 0x80;  // the direction bit of an endpoint address
inline constexpr uint16_t kMaxPacket = 64;

enum class EndpointType : uint8_t { Bulk = 2, Interrupt = 3 };

struct Setup {
  uint8_t RequestType = 0;
  uint8_t Request = 0;
  uint16_t Value = 0;
  uint16_t Index = 0;
  uint16_t Length = 0;
  bool ToHost() const { return RequestType & 0x80; }
};

// The function's answer to a request.
struct Answer {
  bool Accepted = false;          // false: endpoint 0 stalls
  const uint8_t* Data = nullptr;  // requests to the host: what to send
  uint16_t Length = 0;
};

class Device;

// The device's one function (the serial port): its class requests and its endpoints.
class Function {
 public:
  // The host chose the configuration (`on`), or left it, or reset the bus.
  virtual void Configured(Device& device, bool on) = 0;
  // A class request. For one with a data stage from the host, `data` holds its Length bytes.
  virtual Answer Request(const Setup& setup, const uint8_t* data) = 0;
  // The status stage of an accepted request went through: the host knows it succeeded.
  virtual void RequestFinished(const Setup& setup) = 0;
  // A buffer of one of the function's endpoints is done: `length` bytes sent or received.
  virtual void BufferDone(Device& device, uint8_t endpoint, uint16_t length) = 0;

 protected:
  ~Function() = default;
};

class Device {
 public:
  explicit Device(Function& function) : function_(function) {}

  // Takes the controller out of reset (clk_usb must be running) and connects to the host.
  void Start();
  // Handles what happened on the bus since the last call: a reset, finished buffers, a request.
  void Poll();

  // For the function, once configured: its endpoints (1..15, with kIn for IN).
  void OpenEndpoint(uint8_t endpoint, EndpointType type);
  volatile uint8_t* Buffer(uint8_t endpoint) const;
  // The buffer is the controller's: handed over and not yet done.
  bool Busy(uint8_t endpoint) const;
  // Hands the buffer over: an IN endpoint sends its first `length` bytes (0: a zero-length
  // packet), an OUT endpoint receives a packet of up to `length` bytes.
  void Transfer(uint8_t endpoint, uint16_t length);

 private:
  enum class Stage : uint8_t { Idle, DataIn, DataOut, StatusIn, StatusOut };

  void BusReset();
  void Deconfigure();
  void BufferDone(unsigned bit);
  void SetupReceived();
  void StandardRequest();
  void FunctionRequest();
  void Reply(const Answer& answer);
  void SendControlPacket();
  void ControlInDone();
  void ControlOutDone(uint16_t length);
  void Acknowledge();
  void Stall();
  void RestartDataToggle(uint8_t endpoint);

  // Buffers by their bit in BUFF_STATUS: 2n for endpoint n IN, 2n + 1 for OUT.
  void Arm(unsigned bit, uint16_t length);
  void HandOver(unsigned bit, uint32_t control);
  void Revoke(unsigned bit);
  bool InLateFrame() const;

  Function& function_;
  uint32_t busy_ = 0;      // handed to the controller (or held back), not yet done
  uint32_t data1_ = 0;     // the next packet is DATA1
  uint32_t bulkIn_ = 0;    // bulk IN endpoints
  uint32_t heldBack_ = 0;  // bulk IN buffers waiting for a frame's last 200 us to pass
  uint16_t heldBackControl_[32] = {};
  uint32_t lastSofAt_ = 0;
  bool abortWorks_ = false;  // EP_ABORT, from chip revision B2 on

  // Endpoint 0.
  Setup setup_;
  Stage stage_ = Stage::Idle;
  bool functionRequest_ = false;
  const uint8_t* sending_ = nullptr;
  uint16_t sendingLeft_ = 0;
  bool zeroLengthOwed_ = false;  // a data stage shorter than asked for ends on a full packet
  uint8_t received_[kMaxPacket] = {};
  uint8_t reply_[2] = {};
  bool addressPending_ = false;
  uint8_t address_ = 0;
  uint8_t configuration_ = 0;
};

}  // namespace kvx::pico::usb
