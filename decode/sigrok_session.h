#pragma once
// A capture as a sigrok session file (.sr), which PulseView and sigrok-cli open, written by
// libsigrok's own "srzip" output: eight logic channels named ch1..ch8 (sigrok's channel 0 is
// ch1, so the bits of each sample are stored in reverse order) at the capture's sample rate.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "capture/samples.h"

namespace kvx::decode {

struct SessionFile {
  std::vector<std::uint8_t> Bytes;  // the whole file
  std::string Error;                // why it could not be made; empty when it was
};

// Made in a private temporary folder and read back whole, so that the caller writes it where
// it belongs as a whole, never half.
SessionFile SigrokSessionFile(std::span<const Sample> samples, std::uint64_t sampleRateHz);

}  // namespace kvx::decode
