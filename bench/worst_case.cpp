/*
 * Alternating 0x00 and 0xFF flips every channel's bit between each pair of neighbouring samples.
 */
#include "worst_case.h"

namespace kvx::bench {

SampleBuffer WorstCaseSamples(int count) {
  SampleBuffer samples(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) samples[static_cast<std::size_t>(i)] = (i % 2) ? 0xFF : 0x00;
  return samples;
}

}  // namespace kvx::bench
