/*
 * Checks the binary capture file format through BuildCaptureImage and ParseCaptureImage. The shown
 * cases bear out the layout: a 13-byte header, then the samples, then one CRC8 check byte over
 * everything before it. The header holds the low 16 bits of the buffer size, high byte first,
 * followed by one byte each for frequency, mode, the eight trigger levels and the edge channel.
 * The parser reports soundness, widens each byte without sign, and exposes the samples as a view
 * into the parsed bytes rather than a copy. Round trips, truncation and damage to any single byte
 * are all exercised.
 */
#include "files/capture_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "device/crc8.h"
#include "settings/capture_settings.h"

namespace kvx {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Levels = std::array<std::int32_t, kChannelCount>;

// 1024 zero samples at 2 MHz in Auto CMP, all levels 0, edge channel 0.
Bytes KnownZeroFile() {
  // The 1038 bytes are 13 header bytes, 1024 samples and 1 check byte. Byte 0 is 0x04 because 1024
  // is 0x0400 and the high byte is stored first. All other header fields are zero.
  Bytes bytes(1038, 0x00);
  bytes[0] = 0x04;
  bytes.back() = 0x83;
  return bytes;
}

Bytes CountingSamples(std::size_t n) {
  Bytes samples(n);
  // The values wrap modulo 256, so neighbouring samples differ. For example, i = 9 gives 264,
  // which is stored as 8. A misplaced or shifted sample therefore shows up as a mismatch.
  for (std::size_t i = 0; i < n; ++i) samples[i] = static_cast<std::uint8_t>(i * 29 + 3);
  return samples;
}

TEST(CaptureImage, AllZeroCaptureOf1024SamplesIsTheKnown1038Bytes) {
  const Bytes samples(1024, 0x00);
  const Bytes image = BuildCaptureImage(1024, 0, AutoCmp, Levels{}, 0, samples);
  EXPECT_EQ(image, KnownZeroFile());

  const ParsedCapture parsed = ParseCaptureImage(image);
  ASSERT_TRUE(parsed.Sound);
  EXPECT_EQ(parsed.SampleCount, 1024);
  EXPECT_EQ(parsed.Samples.size(), 1024u);
}

TEST(CaptureImage, CheckByteDecidesSoundness) {
  const Bytes zeroHeaderFile(14, 0x00);  // CRC of 13 zero bytes is 0
  const Bytes knownFile = KnownZeroFile();
  Bytes knownFileWrongCheck = knownFile;
  knownFileWrongCheck.back() = 0x82;
  // Without its check byte, the parser takes the last zero sample as the check byte. The test
  // requires that match to fail.
  const Bytes missingCheckByte(knownFile.begin(), knownFile.end() - 1);

  struct Case { const char* name; const Bytes& bytes; bool sound; } cases[] = {
      {"14 zero bytes", zeroHeaderFile, true},
      {"known 1038-byte file", knownFile, true},
      {"known file, check byte off by one", knownFileWrongCheck, false},
      {"known file without its check byte", missingCheckByte, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCaptureImage(c.bytes).Sound, c.sound) << c.name;
}

TEST(CaptureImage, EveryHeaderFieldInBothDirections) {
  // The third case shows truncation on write: -1 and 0x1FF become 0xFF, 256 becomes 0x00, -128
  // becomes 0x80, and 0x0001FFFE keeps only 0xFFFE. The fourth case shows 65536 read back as 0 and
  // edge 0x108 read back as 8.
  struct Case {
    std::uint32_t bufferSize;
    std::uint8_t frequency, mode;
    Levels levels;
    std::int32_t edge;
    Bytes header;            // the 13 bytes written
    std::uint16_t count;     // what the reader gives back
    Levels levelsRead;
    std::int32_t edgeRead;
  } cases[] = {
      {32768, 3, 2, {1, 0, 1, 0, 1, 0, 1, 0}, 7,
       {0x80, 0x00, 3, 2, 1, 0, 1, 0, 1, 0, 1, 0, 7}, 32768, {1, 0, 1, 0, 1, 0, 1, 0}, 7},
      {0x1234, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7}, 4,
       {0x12, 0x34, 1, 0, 0, 1, 2, 3, 4, 5, 6, 7, 4}, 0x1234, {0, 1, 2, 3, 4, 5, 6, 7}, 4},
      // Only the low 16 bits of the buffer size and the low bytes of the pattern are stored;
      // the reader widens every byte without sign.
      {0x0001FFFE, 0xFF, 0xFE, {-1, 256, 0x1FF, -128, 0, 0, 0, 0x80}, -1,
       {0xFF, 0xFE, 0xFF, 0xFE, 0xFF, 0x00, 0xFF, 0x80, 0, 0, 0, 0x80, 0xFF}, 0xFFFE,
       {255, 0, 255, 128, 0, 0, 0, 128}, 255},
      {65536, 0, 0, {}, 0x108, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08}, 0, {}, 8},
  };
  // Five samples are enough to confirm that the samples sit between the header and the check byte,
  // neither shifted nor clipped.
  const Bytes samples = CountingSamples(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bufferSize);
    const Bytes image = BuildCaptureImage(c.bufferSize, c.frequency, c.mode, c.levels, c.edge,
                                          samples);
    ASSERT_EQ(image.size(), 14u + samples.size());
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 13), c.header);
    EXPECT_EQ(Bytes(image.begin() + 13, image.end() - 1), samples);
    // The check byte must equal Crc8 over every byte before it.
    EXPECT_EQ(image.back(), Crc8(std::span(image).first(image.size() - 1)));

    const ParsedCapture parsed = ParseCaptureImage(image);
    ASSERT_TRUE(parsed.Sound);
    EXPECT_EQ(parsed.SampleCount, c.count);
    EXPECT_EQ(parsed.FrequencyIndex, c.frequency);
    EXPECT_EQ(parsed.TriggerMode, c.mode);
    EXPECT_EQ(parsed.TriggerLevels, c.levelsRead);
    EXPECT_EQ(parsed.EdgeChannel, c.edgeRead);
    EXPECT_EQ(Bytes(parsed.Samples.begin(), parsed.Samples.end()), samples);
  }
}

TEST(CaptureImage, SampleCountFieldIsNotTheNumberOfSamples) {
  const Bytes samples = CountingSamples(2048);
  // The header count says 1024, but 2048 samples follow, giving 13 + 2048 + 1 = 2062 bytes. The
  // parser sizes the sample view from the file length, not from the count field.
  const Bytes image = BuildCaptureImage(1024, 0, 0, Levels{}, 0, samples);
  ASSERT_EQ(image.size(), 2062u);
  // parsed.Samples points into image, so image must stay alive for as long as the view is used.
  const ParsedCapture parsed = ParseCaptureImage(image);
  ASSERT_TRUE(parsed.Sound);
  EXPECT_EQ(parsed.SampleCount, 1024);
  EXPECT_EQ(parsed.Samples.size(), 2048u);
  EXPECT_EQ(parsed.Samples.data(), image.data() + 13);  // a view, not a copy
}

TEST(CaptureImage, FourteenByteFileHoldsNoSamples) {
  const Bytes image = BuildCaptureImage(1024, 2, 1, Levels{1}, 3, {});
  ASSERT_EQ(image.size(), 14u);
  const ParsedCapture parsed = ParseCaptureImage(image);
  ASSERT_TRUE(parsed.Sound);
  EXPECT_TRUE(parsed.Samples.empty());
  EXPECT_EQ(parsed.EdgeChannel, 3);
}

// The image is 14 + 27 = 41 bytes. Every byte is XORed with each of the 255 nonzero masks in turn,
// giving 10455 parses, and every one must come out unsound.
TEST(CaptureImage, EverySingleByteChangeMakesTheFileUnsound) {
  const Bytes image =
      BuildCaptureImage(2048, 1, 1, Levels{0, 1, 0, 0, 1, 1, 0, 1}, 5, CountingSamples(27));
  ASSERT_TRUE(ParseCaptureImage(image).Sound);
  for (std::size_t position = 0; position < image.size(); ++position)
    for (unsigned change = 1; change < 256; ++change) {
      Bytes damaged = image;
      damaged[position] ^= static_cast<std::uint8_t>(change);
      ASSERT_FALSE(ParseCaptureImage(damaged).Sound) << "byte " << position << " xor " << change;
    }
}

TEST(CaptureImage, FilesShorterThanAHeaderAreNeverSound) {
  // Exactly sized copies, so that reading past them would be caught by the address sanitizer.
  // All-zero prefixes are the dangerous ones: their CRC is 0.
  const Bytes image = BuildCaptureImage(0, 0, 0, Levels{}, 0, {});
  // Both the zero-filled buffers and the prefixes of the 14-byte empty-capture image are tried at
  // lengths 0 through 13. None of them may parse as sound.
  for (std::size_t length = 0; length < 14; ++length) {
    const Bytes zeros(length, 0x00);
    const Bytes prefix(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(ParseCaptureImage(zeros).Sound) << length << " zero bytes";
    EXPECT_FALSE(ParseCaptureImage(prefix).Sound) << length << " bytes";
  }
}

TEST(CaptureImage, BuildParseBuildGivesTheSameBytes) {
  struct Case { std::uint32_t bufferSize; std::uint8_t frequency, mode; Levels levels;
                std::int32_t edge; std::size_t samples; } cases[] = {
      {1024, 0, 0, {}, 0, 1024},
      {4096, 3, 1, {0, 0, 0, 0, 1, 0, 0, 0}, 4, 100},
      {7, 9, 200, {2, 3, 250, 1, 0, 1, 77, 9}, 200, 0},
      {32768, 2, 2, {1, 1, 1, 1, 1, 1, 1, 1}, 7, 32768},
  };
  // The round trip holds only because every value in these cases fits its stored width. The buffer
  // sizes are below 65536, and the levels, modes and edges are below 256.
  for (const Case& c : cases) {
    const Bytes image = BuildCaptureImage(c.bufferSize, c.frequency, c.mode, c.levels, c.edge,
                                          CountingSamples(c.samples));
    const ParsedCapture p = ParseCaptureImage(image);
    ASSERT_TRUE(p.Sound) << c.bufferSize;
    EXPECT_EQ(BuildCaptureImage(p.SampleCount, p.FrequencyIndex, p.TriggerMode,
                                p.TriggerLevels, p.EdgeChannel, p.Samples),
              image)
        << c.bufferSize;
  }
}

}  // namespace
}  // namespace kvx
