// Writes the seed corpus of fuzz_capture_file into a folder: a few small capture files, sound
// and unsound, one for each kind of content the loader treats differently.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "files/capture_image.h"
#include "settings/capture_settings.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Levels = std::array<std::int32_t, kvx::kChannelCount>;

// Byte i is ~i for even i and i * 37 for odd i, both cut to eight bits: 0xFF, 37, 0xFD, 111, and
// so on. Neighbouring samples differ, so the pulses are short and the level changes often.
Bytes Samples(std::size_t n) {
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>((i % 2) ? i * 37 : ~i);
  return bytes;
}

// Returns false when the file cannot be opened or the write fails, because the stream state is
// read after the write.
bool Write(const std::string& folder, const char* name, const Bytes& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: make_fuzz_corpus FOLDER\n", stderr);
    return 2;
  }
  const std::string folder = argv[1];
  using kvx::BuildCaptureImage;
  // An AutoCmp capture with mixed levels and 64 samples. The damaged corpus files below are cut
  // from it.
  const Bytes cmp =
      BuildCaptureImage(1024, 0, kvx::AutoCmp, Levels{0, 1, 0, 1, 1, 0, 0, 1}, 0, Samples(64));
  Bytes badCheck = cmp;
  // Flipping one bit of the last byte always changes a CRC. The file no longer folds to 0, so it
  // is unsound.
  badCheck.back() ^= 0x01;
  // 1024 zero samples, so no channel ever changes level.
  const Bytes zeroCapture = BuildCaptureImage(1024, 0, kvx::AutoCmp, Levels{}, 0, Bytes(1024));

  // `&=` does not short-circuit, so every file is still written after an earlier write fails.
  bool ok = true;
  // No samples at all: the smallest sound file, header and check byte only.
  ok &= Write(folder, "sound-no-samples.kvx", BuildCaptureImage(1024, 0, 0, Levels{}, 0, {}));
  ok &= Write(folder, "sound-auto-cmp.kvx", cmp);
  ok &= Write(
      folder, "sound-auto-edge.kvx",
      BuildCaptureImage(4096, 1, kvx::AutoEdge, Levels{0, 0, 0, 0, 0, 1, 0, 0}, 5, Samples(100)));
  ok &= Write(folder, "sound-manual.kvx",
              BuildCaptureImage(32768, 3, kvx::Manual, Levels{}, 0, Samples(32)));
  // Frequency index, trigger mode, levels and edge channel are all off the usual values. A load
  // must still carry them through as stored.
  ok &= Write(folder, "sound-odd-values.kvx",
              BuildCaptureImage(1000, 7, 9, Levels{2, 255, 0, 1, 128, 0, 3, 1}, 200, Samples(20)));
  // Edge channel 8 is one past the last channel index, so no row is the edge channel.
  ok &= Write(
      folder, "sound-edge-channel-8.kvx",
      BuildCaptureImage(2048, 2, kvx::AutoEdge, Levels{1, 1, 1, 1, 1, 1, 1, 1}, 8, Samples(16)));
  ok &= Write(folder, "sound-1024-zero.kvx", zeroCapture);
  ok &= Write(folder, "unsound-check-byte.kvx", badCheck);
  // The header's 13 bytes alone are shorter than the file overhead, so the file is unsound
  // whatever they hold.
  ok &= Write(folder, "unsound-13-bytes.kvx", Bytes(cmp.begin(), cmp.begin() + 13));
  if (!ok) {
    std::fprintf(stderr, "cannot write the corpus into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
