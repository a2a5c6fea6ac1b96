#include "settings/capture_settings.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(SettingsSummary, Texts) {
  struct Case { CaptureSettings settings; const char* text; } cases[] = {
      {{}, " Settings: 2MHz, 1024 samples, Auto CMP, COM1 "},
      {{2, 8192, AutoCmp, "COM1"}, " Settings: 20kHz, 8192 samples, Auto CMP, COM1 "},
      {{1, 32768, AutoEdge, "COM3"}, " Settings: 200kHz, 32768 samples, Auto EDGE, COM3 "},
      {{3, 2048, Manual, "COM4"}, " Settings: 2kHz, 2048 samples, Manual, COM4 "},
      // Values only a capture file can bring leave their part out.
      {{7, 1000, 9, "COM2"}, " Settings: 1000 samples, COM2 "},
  };
  for (const Case& c : cases) EXPECT_EQ(SettingsSummary(c.settings), c.text);
}

}  // namespace
}  // namespace kvx
