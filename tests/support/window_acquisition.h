#pragma once
// Driving an acquisition in the main window over the real serial port: COM1 mapped to a device
// for the duration of a test, and the event loop run until the acquisition gets somewhere.
#include <QElapsedTimer>
#include <QTest>
#include <cstdlib>
#include <functional>
#include <string>

#include "device/acquisition.h"
#include "support/form_fixture.h"

namespace kvx::testing {

// Maps COM1 to a device for the duration of a test.
class ComPortMapping {
 public:
  explicit ComPortMapping(const std::string& device) { ::setenv("KORVEX_COM1", device.c_str(), 1); }
  ~ComPortMapping() { ::unsetenv("KORVEX_COM1"); }
  ComPortMapping(const ComPortMapping&) = delete;
  ComPortMapping& operator=(const ComPortMapping&) = delete;
};

// Runs the event loop until `done` holds (or the time is up); returns whether it holds.
inline bool RunUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeoutMs) QTest::qWait(10);
  return done();
}

// Runs the event loop until the acquisition has ended (or the time is up).
inline bool WaitUntilStopped(FormFixture& f, int timeoutMs = 20000) {
  return RunUntil([&f] { return !f.form->CurrentAcquisition().Running(); }, timeoutMs);
}

}  // namespace kvx::testing
