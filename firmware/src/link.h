#pragma once
// One way to a client: the serial line on UART0 or the USB serial port. The protocol runs the
// same on either, and the answer to a command goes back on the link the command came in on.
#include <stddef.h>
#include <stdint.h>

namespace kvx::pico {

class Link {
 public:
  // The next byte from the client, if one has come. A byte the line garbled never comes.
  virtual bool Receive(uint8_t& byte) = 0;
  // Takes as many of the `count` bytes as the link has room for now; returns how many.
  virtual size_t Send(const uint8_t* bytes, size_t count) = 0;
  // Nothing more is waiting to go out for now.
  virtual void Idle() {}
  // The client on the other end went away since the last call (a USB host reset the bus or
  // chose the configuration again): whatever was under way for it ends.
  virtual bool ClientLeft() { return false; }

 protected:
  ~Link() = default;
};

}  // namespace kvx::pico
