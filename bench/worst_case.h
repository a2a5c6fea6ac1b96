#pragma once
#include "capture/samples.h"

namespace kvx::bench {

// The largest capture the device sends, with every channel changing at every sample.
inline constexpr int kWorstCaseSamples = 32768;
SampleBuffer WorstCaseSamples(int count = kWorstCaseSamples);

}  // namespace kvx::bench
