/*
 * Checks the text DiagramDescription gives for a sample count and a frequency value. In these
 * cases values 0 to 3 add a rate and 7 adds none; one sample is singular, and zero samples read
 * "no samples".
 */
#include "view/diagram_description.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

TEST(DiagramDescription, SaysWhatTheDiagramShows) {
  struct Case { std::size_t samples; std::uint32_t frequency; const char* text; } cases[] = {
      {8192,  1, "Timing diagram, 8 channels, 8192 samples at 200kHz"},
      {1024,  0, "Timing diagram, 8 channels, 1024 samples at 2MHz"},
      {32768, 3, "Timing diagram, 8 channels, 32768 samples at 2kHz"},
      {1,     2, "Timing diagram, 8 channels, 1 sample at 20kHz"},
      {600,   7, "Timing diagram, 8 channels, 600 samples"},  // no time base
      {0,     0, "Timing diagram, 8 channels, no samples"},
  };
  for (const Case& c : cases) EXPECT_EQ(DiagramDescription(c.samples, c.frequency), c.text);
}

}  // namespace
}  // namespace kvx
