// Decoding composed captures with the real decoder library: the bytes and sample ranges it
// reports, the channel order, chunked feeding, cancellation, and every way a request or a
// decoder can fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "decode/composed_signals.h"
#include "decode/decode_run.h"
#include "decode/engine.h"

namespace kvx::decode {
namespace {

using testing::AppendI2cWrite;
using testing::AppendSpi;
using testing::AppendUart;
using testing::Placed;
using testing::SignalComposer;

// The faulty decoder of the fixture folder joins the library's own decoders.
const int kFixtureDecoders = setenv("SIGROKDECODE_DIR", KORVEX_TEST_DECODERS, 0);

// Samples per bit of 115200 baud at 2 MHz, the rate that frequency index 0 decodes at below.
constexpr double kUartBitAt2MHz = 2e6 / 115200;  // 17.36 samples per bit

// Keeps the annotations of one decoder instance and class, in the result's order.
std::vector<Annotation> OfClass(const DecodeResult& result, const std::string& decoder,
                                const std::string& cls) {
  std::vector<Annotation> kept;
  for (const Annotation& a : result.Annotations)
    if (a.Decoder == decoder && a.Class == cls) kept.push_back(a);
  return kept;
}

// A stack entry for uart reading the given channel as rx, with the baud rate given as an integer
// option.
StackedDecoder Uart(int rx, std::int64_t baud = 115200) {
  return {"uart", {{"rx", rx}}, {{"baudrate", baud}}};
}

// The data annotation of each frame lies inside that frame, from its first data bit on.
void ExpectFramesDecoded(const std::vector<Annotation>& data, const std::vector<Placed>& frames,
                         double bit) {
  // ASSERT on the count first, so that data[i] exists for every frame.
  ASSERT_EQ(data.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", frames[i].Value);
    EXPECT_EQ(data[i].Texts.front(), hex) << i;
    // The start bit covers [Start, Start + bit), so the first data bit begins about bit samples
    // in. One sample is allowed for the rounded edges, and the annotation must begin within the
    // first data bit, by 2 * bit.
    EXPECT_GE(data[i].StartSample, frames[i].Start + static_cast<std::size_t>(bit) - 1) << i;
    EXPECT_LE(data[i].StartSample, frames[i].Start + static_cast<std::size_t>(2 * bit)) << i;
    // Longer than seven bits, so it covers all eight data bits, and ending no later than the end
    // of the stop bit.
    EXPECT_GT(data[i].EndSample, data[i].StartSample + static_cast<std::size_t>(7 * bit)) << i;
    EXPECT_LE(data[i].EndSample, frames[i].End) << i;
  }
}

TEST(DecodeRun, UartBytesOnEachChannelWithTheirSampleRanges) {
  const std::vector<std::uint8_t> bytes{0x55, 0x00, 0xFF, 0x4B, 0x6F, 0x72, 0x80, 0x01};
  // Every channel, so that channel k must be bit 7 - k of a sample.
  for (int channel = 0; channel < kChannels; ++channel) {
    // Idle 0xFF holds every channel high, which is the UART idle level, so only the channel under
    // test ever moves.
    SignalComposer composer(0xFF);
    const std::vector<Placed> frames = AppendUart(composer, channel, kUartBitAt2MHz, bytes, 40);
    // One stack of one decoder, and a filter keeping uart with an empty class list, which keeps
    // all its classes: both rx-data and rx-start are found below.
    DecodeRequest request{{{Uart(channel)}}, {{"uart", {}}}};
    // Frequency index 0: the 2 MHz rate the frames were composed at.
    const DecodeResult result = RunDecode(request, composer.Samples(), 0);
    ASSERT_TRUE(result.Ok()) << (result.Error ? result.Error->Message : "cancelled");
    ExpectFramesDecoded(OfClass(result, "uart", "rx-data"), frames, kUartBitAt2MHz);
    // Annotations come back in start order.
    for (std::size_t i = 1; i < result.Annotations.size(); ++i)
      EXPECT_LE(result.Annotations[i - 1].StartSample, result.Annotations[i].StartSample);
    const std::vector<Annotation> starts = OfClass(result, "uart", "rx-start");
    ASSERT_EQ(starts.size(), bytes.size());
    EXPECT_EQ(starts[0].Texts, (std::vector<std::string>{"Start bit", "Start", "S"}))
        << "texts longest first";
  }
}

TEST(DecodeRun, EachFrequencyIsItsOwnSampleRate) {
  // 9600 baud: 208.3, 20.83 and 2.083 samples per bit at 2 MHz, 200 kHz and 20 kHz. Each
  // capture decodes only at the rate it was composed for.
  const std::vector<std::uint8_t> bytes{0xA5, 0x3C};
  const double rates[] = {2e6, 2e5, 2e4};
  for (std::uint32_t composedAt = 0; composedAt < 3; ++composedAt) {
    SignalComposer composer(0xFF);
    // At 20 kHz a bit is only about 2.08 samples, so the rounded bits are mostly two samples wide.
    const double bit = rates[composedAt] / 9600;
    const std::vector<Placed> frames = AppendUart(composer, 0, bit, bytes, 30);
    for (std::uint32_t index = 0; index < 3; ++index) {
      // The class list {0} keeps class 0 only, so every annotation is checked as a data frame.
      DecodeRequest request{{{Uart(0, 9600)}}, {{"uart", {0}}}};
      const DecodeResult result = RunDecode(request, composer.Samples(), index);
      ASSERT_TRUE(result.Ok());
      std::vector<std::string> decoded;
      for (const Annotation& a : result.Annotations) decoded.push_back(a.Texts.front());
      if (index == composedAt)
        ExpectFramesDecoded(result.Annotations, frames, bit);
      else
        EXPECT_NE(decoded, (std::vector<std::string>{"A5", "3C"}))
            << "composed at index " << composedAt << ", decoded at " << index;
    }
  }
}

TEST(DecodeRun, FramesAcrossChunkBoundariesAndProgress) {
  // Bytes all through three chunks, some of them straddling a chunk's end.
  SignalComposer composer(0xFF);
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 1000; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 37));
  const std::vector<Placed> frames = AppendUart(composer, 3, kUartBitAt2MHz, bytes, 23);
  // Each frame with its gap is 23 + 174 samples, about 197,000 for the thousand; this must exceed
  // two chunks, so that there are at least three.
  ASSERT_GT(composer.Size(), 2 * kChunkSamples);
  std::vector<std::size_t> reported;
  const DecodeResult result =
      RunDecode({{{Uart(3)}}, {{"uart", {0}}}}, composer.Samples(), 0, {},
                [&](std::size_t done, std::size_t total) {
                  EXPECT_EQ(total, composer.Size());
                  reported.push_back(done);
                });
  ASSERT_TRUE(result.Ok());
  ExpectFramesDecoded(result.Annotations, frames, kUartBitAt2MHz);
  std::vector<std::size_t> chunkEnds;
  // Expected progress: each multiple of kChunkSamples below the size, then the size itself.
  for (std::size_t end = kChunkSamples; end < composer.Size(); end += kChunkSamples)
    chunkEnds.push_back(end);
  chunkEnds.push_back(composer.Size());
  EXPECT_EQ(reported, chunkEnds);
}

TEST(DecodeRun, SpiTransferBothDirections) {
  SignalComposer composer;
  const std::vector<std::uint8_t> mosi{0x9F, 0x00, 0x00, 0x5A};
  const std::vector<std::uint8_t> miso{0xFF, 0xEF, 0x40, 0x18};
  // clk, mosi, miso and cs on channels 0 to 3, with five samples per half clock.
  const std::vector<Placed> placed = AppendSpi(composer, {0, 1, 2, 3}, 5, mosi, miso);
  DecodeRequest request{{{{"spi", {{"clk", 0}, {"mosi", 1}, {"miso", 2}, {"cs", 3}}, {}}}},
                        {{"spi", {}}}};
  const DecodeResult result = RunDecode(request, composer.Samples(), 1);
  ASSERT_TRUE(result.Ok()) << result.Error->Message;
  const std::vector<Annotation> out = OfClass(result, "spi", "mosi-data");
  const std::vector<Annotation> in = OfClass(result, "spi", "miso-data");
  ASSERT_EQ(out.size(), mosi.size());
  ASSERT_EQ(in.size(), miso.size());
  for (std::size_t i = 0; i < mosi.size(); ++i) {
    // The last text is parsed as hex digits and compared with the byte sent in each direction.
    EXPECT_EQ(std::stoi(out[i].Texts.back(), nullptr, 16), mosi[i]) << i;
    EXPECT_EQ(std::stoi(in[i].Texts.back(), nullptr, 16), miso[i]) << i;
    // From the first rising clock edge of the byte to the first of the next.
    EXPECT_EQ(out[i].StartSample, placed[i].Start + 5) << i;
    // With no gap between bytes, End + 5 is the next byte's first rising edge; after the last
    // byte, 2 * half idle samples follow before chip select rises.
    EXPECT_EQ(out[i].EndSample, placed[i].End + 5) << i;
    EXPECT_EQ(in[i].StartSample, out[i].StartSample) << i;
  }
}

TEST(DecodeRun, I2cWriteAndADecoderStackedOnIt) {
  SignalComposer composer;
  // SCL on channel 4 and SDA on 5, half a clock of 10 samples, the address 0x50, then 0x12 and
  // 0xA7.
  const std::vector<Placed> placed = AppendI2cWrite(composer, 4, 5, 10, 0x50, {0x12, 0xA7});
  const DecodeRequest bare{{{{"i2c", {{"scl", 4}, {"sda", 5}}, {}}}}, {{"i2c", {}}}};
  const DecodeResult result = RunDecode(bare, composer.Samples(), 2);
  ASSERT_TRUE(result.Ok()) << result.Error->Message;
  const std::vector<Annotation> start = OfClass(result, "i2c", "start");
  const std::vector<Annotation> address = OfClass(result, "i2c", "address-write");
  const std::vector<Annotation> data = OfClass(result, "i2c", "data-write");
  const std::vector<Annotation> stop = OfClass(result, "i2c", "stop");
  ASSERT_EQ(start.size(), 1u);
  ASSERT_EQ(address.size(), 2u);  // the address, then its read/write bit
  ASSERT_EQ(data.size(), 2u);
  ASSERT_EQ(stop.size(), 1u);
  EXPECT_EQ(address[0].Texts.front(), "Address write: 50");
  EXPECT_EQ(data[0].Texts.front(), "Data write: 12");
  EXPECT_EQ(address[1].Texts.front(), "Write");
  EXPECT_EQ(data[1].Texts.front(), "Data write: A7");
  // A byte spans its eight bits, from the first rising clock edge to the end of the eighth bit.
  EXPECT_EQ(start[0].StartSample, 40u);
  // placed[0].Start + 10 is half a clock into the address byte, where SCL first rises.
  EXPECT_EQ(address[0].StartSample, placed[0].Start + 10);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(data[i].StartSample, placed[i + 1].Start + 10) << i;
    // A byte's frame is nine clocks, 180 samples, so End - 10 is Start + 170, where SCL rises for
    // the acknowledge bit.
    EXPECT_EQ(data[i].EndSample, placed[i + 1].End - 10) << i;
  }
  // After the last acknowledge, SDA is low; SCL rises half a clock later, and SDA rises one more
  // half later, at End + 20: the stop.
  EXPECT_EQ(stop[0].StartSample, placed[2].End + 20);

  // Without a filter every decoder of the stack reports: i2c just as it does alone, and the
  // decoder on top of it.
  DecodeRequest stacked{{{{"i2c", {{"scl", 4}, {"sda", 5}}, {}}, {"eeprom24xx", {}, {}}}}, {}};
  const DecodeResult both = RunDecode(stacked, composer.Samples(), 2);
  ASSERT_TRUE(both.Ok()) << both.Error->Message;
  std::vector<Annotation> i2c, eeprom;
  // Anything not from i2c is collected as eeprom24xx's and checked as such below.
  for (const Annotation& a : both.Annotations) (a.Decoder == "i2c" ? i2c : eeprom).push_back(a);
  // Equal to the bare run: stacking eeprom24xx on top changes nothing of what i2c reports.
  EXPECT_EQ(i2c, result.Annotations);
  ASSERT_FALSE(eeprom.empty());
  for (const Annotation& a : eeprom) EXPECT_EQ(a.Decoder, "eeprom24xx");

  // A filter naming one of them keeps only that one.
  stacked.Keep = {{"eeprom24xx", {}}};
  // With the filter, only eeprom24xx's annotations remain, the same as in the unfiltered run;
  // i2c's are gone.
  const DecodeResult top = RunDecode(stacked, composer.Samples(), 2);
  ASSERT_TRUE(top.Ok()) << top.Error->Message;
  EXPECT_EQ(top.Annotations, eeprom);
}

TEST(DecodeRun, StacksSideBySideOverTheSameSamples) {
  // UART on ch1 and an SPI transfer on ch2..ch5 at 2 MHz, one after the other in time.
  SignalComposer composer(0xFF);
  AppendUart(composer, 0, kUartBitAt2MHz, {0x55, 0x4B}, 40);
  AppendSpi(composer, {1, 2, 3, 4}, 5, {0x9F, 0x5A}, {0xEF, 0x18});
  AppendUart(composer, 0, kUartBitAt2MHz, {0x6F}, 40);
  // clk, mosi, miso and cs on ch2 to ch5, leaving ch1 to the UART.
  const DecoderStack spi{{"spi", {{"clk", 1}, {"mosi", 2}, {"miso", 3}, {"cs", 4}}, {}}};
  const DecodeResult uartAlone = RunDecode({{{Uart(0)}}, {}}, composer.Samples(), 0);
  const DecodeResult spiAlone = RunDecode({{spi}, {}}, composer.Samples(), 0);
  // The filter is empty in all three runs, so every class is kept.
  const DecodeResult together = RunDecode({{{Uart(0)}, spi}, {}}, composer.Samples(), 0);
  ASSERT_TRUE(uartAlone.Ok() && spiAlone.Ok());
  ASSERT_TRUE(together.Ok()) << together.Error->Message;
  ASSERT_FALSE(OfClass(spiAlone, "spi", "mosi-data").empty());
  ASSERT_EQ(OfClass(uartAlone, "uart", "rx-data").size(), 3u);

  // Each stack reports what it reports alone, under its decoder's own id; merged by start.
  std::vector<Annotation> fromUart, fromSpi;
  // uart and spi are each in one stack only, so their annotations carry bare ids.
  for (const Annotation& a : together.Annotations)
    (a.Decoder == "uart" ? fromUart : fromSpi).push_back(a);
  EXPECT_EQ(fromUart, uartAlone.Annotations);
  EXPECT_EQ(fromSpi, spiAlone.Annotations);
  EXPECT_TRUE(std::ranges::is_sorted(together.Annotations, {}, &Annotation::StartSample));
  // The UART frames lie before and after the SPI transfer in time, so the merged list must start
  // and end with UART annotations.
  EXPECT_LT(together.Annotations.front().StartSample, fromSpi.front().StartSample);
  EXPECT_GT(together.Annotations.back().StartSample, fromSpi.back().StartSample);
}

TEST(DecodeRun, OneDecoderInSeveralStacksIsNamedByItsPlace) {
  // 115200 baud on ch1 and 57600 on ch2; ch1 is read by two stacks, the second writing bytes as
  // ASCII. The class filter names the decoder id and applies to all three.
  SignalComposer composer(0xFF);
  const std::vector<std::uint8_t> fast{0x4B, 0x6F, 0x72}, slow{0x76, 0x78};
  const std::vector<Placed> fastFrames = AppendUart(composer, 0, kUartBitAt2MHz, fast, 40);
  // 2 * kUartBitAt2MHz samples per bit at 2 MHz is 57600 baud, here on ch2.
  AppendUart(composer, 1, 2 * kUartBitAt2MHz, slow, 40);
  // The library's own uart description, used to look up the filter's class index by name.
  const DecoderInfo uart = *FindDecoder("uart");
  // Three stacks of uart, named uart-1, uart-2 and uart-3 by place, with the third reading ch1
  // again in ascii format; the filter's id uart covers all three instances.
  const DecodeRequest request{{{Uart(0)},
                               {Uart(1, 57600)},
                               {{"uart", {{"rx", 0}}, {{"format", std::string("ascii")}}}}},
                              {{"uart", {uart.FindClass("rx-data")}}}};
  const DecodeResult result = RunDecode(request, composer.Samples(), 0);
  ASSERT_TRUE(result.Ok()) << result.Error->Message;

  std::map<std::string, std::vector<std::string>> texts;
  for (const Annotation& a : result.Annotations) {
    EXPECT_EQ(a.Class, "rx-data");
    texts[a.Decoder].push_back(a.Texts.front());
  }
  // uart-3 shows the same bytes as uart-1, written as characters.
  EXPECT_EQ(texts, (std::map<std::string, std::vector<std::string>>{
                       {"uart-1", {"4B", "6F", "72"}},
                       {"uart-2", {"76", "78"}},
                       {"uart-3", {"K", "o", "r"}}}));
  ExpectFramesDecoded(OfClass(result, "uart-1", "rx-data"), fastFrames, kUartBitAt2MHz);

  // uart-1 and uart-3 decode the same frames from the same samples: at each shared start the
  // first stack's annotation comes first, however the decoders' threads ran.
  for (std::size_t i = 1; i < result.Annotations.size(); ++i) {
    const Annotation& before = result.Annotations[i - 1];
    const Annotation& after = result.Annotations[i];
    ASSERT_LE(before.StartSample, after.StartSample);
    // At a shared start the instance names must rise, which orders uart-1 before uart-3 as
    // strings.
    if (before.StartSample == after.StartSample) {
      EXPECT_LT(before.Decoder, after.Decoder) << "at sample " << after.StartSample;
    }
  }
}


TEST(DecodeRun, ClassFilterKeepsOnlyTheNamedClasses) {
  SignalComposer composer(0xFF);
  AppendUart(composer, 0, kUartBitAt2MHz, {0x31, 0x32}, 20);
  const DecoderInfo uart = *FindDecoder("uart");
  // Class indexes are looked up by name, not assumed.
  const int data = uart.FindClass("rx-data"), start = uart.FindClass("rx-start");
  const DecodeResult result =
      RunDecode({{{Uart(0)}}, {{"uart", {data, start}}}}, composer.Samples(), 0);
  ASSERT_TRUE(result.Ok());
  std::map<std::string, int> counts;
  for (const Annotation& a : result.Annotations) ++counts[a.Class];
  // Only the two named classes survive, one of each per frame; the other uart classes are dropped.
  EXPECT_EQ(counts, (std::map<std::string, int>{{"rx-data", 2}, {"rx-start", 2}}));
}

TEST(DecodeRun, CancelledBetweenChunksKeepingWhatCameBefore) {
  SignalComposer composer(0xFF);
  // 900 frames with 10 samples of gap between them.
  AppendUart(composer, 0, kUartBitAt2MHz, std::vector<std::uint8_t>(900, 0x41), 10);
  std::stop_source stop;
  std::size_t chunks = 0;
  // The stop token goes in before the progress callback, which requests the stop at its first
  // call.
  const DecodeResult result = RunDecode({{{Uart(0)}}, {}}, composer.Samples(), 0, stop.get_token(),
                                        [&](std::size_t, std::size_t) {
                                          ++chunks;
                                          stop.request_stop();
                                        });
  EXPECT_TRUE(result.Cancelled);
  EXPECT_FALSE(result.Error);
  EXPECT_FALSE(result.Ok());
  // The callback ran once: the stop is seen before the next chunk is fed.
  EXPECT_EQ(chunks, 1u);
  ASSERT_FALSE(result.Annotations.empty());
  // Every kept annotation starts inside the first chunk.
  for (const Annotation& a : result.Annotations) EXPECT_LT(a.StartSample, kChunkSamples);
}

TEST(DecodeRun, RequestsThatCannotRunAreRefusedWithAReason) {
  SignalComposer composer(0xFF);
  AppendUart(composer, 0, kUartBitAt2MHz, {0x31}, 20);
  struct Case {
    const char* what;
    DecodeRequest request;
    std::uint32_t frequencyIndex;
    ErrorKind kind;
    const char* message;
  };
  // Request errors are ErrorKind::Usage, a decoder that cannot load is Engine, and an unknown
  // frequency index is NoTimeBase.
  const Case cases[] = {
      {"unknown decoder", {{{{"uatr", {{"rx", 0}}, {}}}}, {}}, 0, ErrorKind::Usage,
       "unknown decoder 'uatr' (closest: uart"},
      {"decoder that does not load", {{{{"korvex_broken", {{"data", 0}}, {}}}}, {}}, 0,
       ErrorKind::Engine,
       "decoder 'korvex_broken' cannot be loaded: Failed to load decoder korvex_broken: no "
       "'reset()' method"},
      {"required channel missing", {{{{"i2c", {{"scl", 0}}, {}}}}, {}}, 0, ErrorKind::Usage,
       "i2c needs its channel 'sda'"},
      {"required channel missing in a later stack",
       {{{Uart(0)}, {{"i2c", {{"scl", 0}}, {}}}}, {}}, 0, ErrorKind::Usage,
       "i2c needs its channel 'sda'"},
      {"no such channel", {{{{"uart", {{"rx", 0}, {"rxd", 1}}, {}}}}, {}}, 0, ErrorKind::Usage,
       "uart has no channel 'rxd' (it has rx, tx)"},
      {"channel out of range", {{{{"uart", {{"rx", 8}}, {}}}}, {}}, 0, ErrorKind::Usage,
       "uart channel 'rx' must be one of ch1..ch8"},
      {"channel twice to one decoder", {{{{"uart", {{"rx", 2}, {"tx", 2}}, {}}}}, {}}, 0,
       ErrorKind::Usage, "ch3 is assigned twice to uart"},
      {"no such option", {{{{"uart", {{"rx", 0}}, {{"baud", std::int64_t{9600}}}}}}, {}}, 0,
       ErrorKind::Usage, "uart has no option 'baud' (it has baudrate,"},
      {"wrong value type",
       {{{{"uart", {{"rx", 0}}, {{"baudrate", std::string("fast")}}}}}, {}}, 0, ErrorKind::Usage,
       "uart option 'baudrate' must be an integer, not 'fast'"},
      {"value not listed",
       {{{{"uart", {{"rx", 0}}, {{"parity", std::string("maybe")}}}}}, {}}, 0, ErrorKind::Usage,
       "uart option 'parity' must be one of none, odd, even"},
      {"upper decoder at the bottom", {{{{"eeprom24xx", {}, {}}}}, {}}, 0, ErrorKind::Usage,
       "eeprom24xx decodes the output of another decoder"},
      {"upper decoder alone in a stack beside another", {{{Uart(0)}, {{"eeprom24xx", {}, {}}}}, {}},
       0, ErrorKind::Usage, "eeprom24xx decodes the output of another decoder"},
      {"stack that does not fit", {{{Uart(0), {"eeprom24xx", {}, {}}}}, {}}, 0, ErrorKind::Usage,
       "eeprom24xx cannot be stacked on uart"},
      {"no stack", {{}, {}}, 0, ErrorKind::Usage, "no decoder given"},
      {"an empty stack beside another", {{{Uart(0)}, {}}, {}}, 0, ErrorKind::Usage,
       "an empty decoder stack"},
      {"class of a decoder in no stack", {{{Uart(0)}, {Uart(1)}}, {{"spi", {}}}}, 0,
       ErrorKind::Usage, "annotations of 'spi' asked for, but it is in no decoder stack"},
      {"no time base", {{{Uart(0)}}, {}}, 4, ErrorKind::NoTimeBase,
       "the capture's frequency index 4 is none of the four known ones"},
  };
  for (const Case& c : cases) {
    // Frequency index 4 is beyond the four known rates; every other case uses 0.
    const DecodeResult result = RunDecode(c.request, composer.Samples(), c.frequencyIndex);
    ASSERT_TRUE(result.Error) << c.what;
    EXPECT_EQ(result.Error->Kind, c.kind) << c.what;
    // rfind from position 0 matches only at the very start, so each message is checked as a prefix
    // and may be cut short, as with '(closest: uart'.
    EXPECT_EQ(result.Error->Message.rfind(c.message, 0), 0u)
        << c.what << ": " << result.Error->Message;
    // A refused request reports no annotations at all.
    EXPECT_TRUE(result.Annotations.empty()) << c.what;
  }
}

// A decoder that fails keeps what it reported before, and the others run to the end.
TEST(DecodeRun, ADecoderFailingPartWayKeepsWhatCameBeforeAndTheOthersRunOn) {
  // kFixtureDecoders is setenv's result, 0 when the fixture folder was put into SIGROKDECODE_DIR;
  // with overwrite 0, an existing value is kept.
  ASSERT_EQ(kFixtureDecoders, 0);
  SignalComposer composer;
  for (int i = 0; i < 3000; ++i) {  // a rising edge on ch1 at 50, 150, ... 299950
    // Levels alternate every 50 samples starting low, so channel 1 rises at 50 * i for each odd i:
    // 1500 rising edges.
    composer.Set(0, i % 2 == 1);
    composer.Hold(50);
  }
  const auto fault = [](std::int64_t failAt) {
    return DecoderStack{{"korvex_fault", {{"data", 0}}, {{"fail_at", failAt}}}};
  };
  // fail_at 1,000,000 lies past the last sample, so this run never fails and gives one annotation
  // per rising edge.
  const DecodeResult whole = RunDecode({{fault(1'000'000)}, {}}, composer.Samples(), 0);
  ASSERT_TRUE(whole.Ok()) << (whole.Error ? whole.Error->Message : "");
  EXPECT_EQ(whole.Annotations.size(), 1500u);

  // Failing in the second chunk, beside a stack that does not fail.
  const DecodeResult failed =
      RunDecode({{fault(70'000), fault(1'000'000)}, {}}, composer.Samples(), 0);
  // The two fault stacks are named korvex_fault-1 and -2, and the first fails at 70050, the first
  // rising edge past 70,000. A decoder's failure is no request error: Error stays empty, Ok is
  // false, and the failure is listed with its instance, sample and reason, with AtStart false.
  ASSERT_FALSE(failed.Error) << failed.Error->Message;
  EXPECT_FALSE(failed.Ok());
  EXPECT_EQ(failed.Failures, (std::vector<DecoderFailure>{
                                 {"korvex_fault-1", 70050,
                                  "RuntimeError: fault injected at sample 70050", false}}));
  std::vector<std::uint64_t> first, second;
  for (const Annotation& a : failed.Annotations)
    (a.Decoder == "korvex_fault-1" ? first : second).push_back(a.StartSample);
  // Edges 50, 150, ... 69950 are the 700 before the failure.
  ASSERT_EQ(first.size(), 700u) << "the edges before the failure";
  EXPECT_EQ(first.back(), 69950u);
  EXPECT_EQ(second.size(), 1500u) << "the other stack to the end";
  EXPECT_EQ(FailureText(failed.Failures[0]),
            "korvex_fault-1 failed at sample 70050: RuntimeError: fault injected at sample 70050");

  // The engine goes on working after a decoder's failure.
  EXPECT_TRUE(RunDecode({{fault(1'000'000)}, {}}, composer.Samples(), 0).Ok());
}

// A decoder higher up a stack fails inside the call of the one below it, which goes on: the
// lower decoder's annotations are all kept, the upper one's up to its failure.
TEST(DecodeRun, AStackedDecoderFailingPartWayKeepsTheLowerOnesAnnotations) {
  ASSERT_EQ(kFixtureDecoders, 0);
  SignalComposer composer(0xFF);
  std::vector<std::uint8_t> bytes(200);
  // Bytes 0 to 199, so the n-th byte has the value n - 1.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  const std::vector<Placed> frames = AppendUart(composer, 0, kUartBitAt2MHz, bytes, 40);
  // uart with korvex_stacked_fault stacked on it; fail_after sets how many bytes the upper decoder
  // takes before it fails.
  const auto stack = [](std::int64_t failAfter) {
    return DecodeRequest{
        {{Uart(0), {"korvex_stacked_fault", {}, {{"fail_after", failAfter}}}}}, {}};
  };
  const DecodeResult whole = RunDecode(stack(1000), composer.Samples(), 0);
  ASSERT_TRUE(whole.Ok()) << whole.Error->Message;
  // 1000 is beyond 200, so the whole run succeeds with one byte annotation per frame.
  EXPECT_EQ(OfClass(whole, "korvex_stacked_fault", "byte").size(), bytes.size());

  const DecodeResult failed = RunDecode(stack(150), composer.Samples(), 0);
  ASSERT_FALSE(failed.Error) << failed.Error->Message;
  ASSERT_EQ(failed.Failures.size(), 1u);
  const DecoderFailure& failure = failed.Failures[0];
  // korvex_stacked_fault is in one stack only, so its name is not numbered, and AtStart is false
  // because it failed while decoding.
  EXPECT_EQ(failure.Decoder, "korvex_stacked_fault");
  EXPECT_EQ(failure.Reason, "RuntimeError: fault injected after 150 bytes");
  EXPECT_FALSE(failure.AtStart);
  // Where UART had got to when it handed the 151st byte up: inside that frame.
  EXPECT_GE(failure.Sample, frames[150].Start);
  EXPECT_LE(failure.Sample, frames[150].End);
  std::vector<Annotation> uart;
  for (const Annotation& a : failed.Annotations)
    if (a.Decoder == "uart") uart.push_back(a);
  std::vector<Annotation> uartWhole;
  for (const Annotation& a : whole.Annotations)
    if (a.Decoder == "uart") uartWhole.push_back(a);
  // The lower decoder's annotations are identical with and without the failure above it.
  EXPECT_EQ(uart, uartWhole);
  const std::vector<Annotation> kept = OfClass(failed, "korvex_stacked_fault", "byte");
  ASSERT_EQ(kept.size(), 150u);
  // The 150th kept byte has the value 149, written 95 in hex.
  EXPECT_EQ(kept.back().Texts.front(), "95");
  // A run after the failure succeeds again.
  EXPECT_TRUE(RunDecode(stack(1000), composer.Samples(), 0).Ok());
}

// A value a decoder cannot start with is told by the option's name, not by Python's words; the
// other stacks decode as ever.
TEST(DecodeRun, ADecoderThatDoesNotStartIsToldByItsOption) {
  SignalComposer composer(0xFF);
  AppendUart(composer, 0, kUartBitAt2MHz, {0x31, 0x32}, 20);
  // Baud rate 0 stops uart before decoding: a failure at sample 0 with AtStart true, no Error and
  // no annotations. The reason uses the option's name, Baud rate, not its id, baudrate.
  const DecodeResult alone = RunDecode({{{Uart(0, 0)}}, {}}, composer.Samples(), 0);
  ASSERT_FALSE(alone.Error) << alone.Error->Message;
  EXPECT_EQ(alone.Failures,
            (std::vector<DecoderFailure>{{"uart", 0, "does not start with Baud rate 0", true}}));
  EXPECT_TRUE(alone.Annotations.empty());
  EXPECT_EQ(FailureText(alone.Failures[0]), "uart does not start with Baud rate 0");

  // uart-2 on ch2 fails to start with baud 0 while uart-1 on ch1 decodes; the filter's class list
  // {0} leaves only uart-1's two data annotations.
  const DecodeResult beside =
      RunDecode({{{Uart(0)}, {Uart(1, 0)}}, {{"uart", {0}}}}, composer.Samples(), 0);
  ASSERT_FALSE(beside.Error) << beside.Error->Message;
  EXPECT_EQ(beside.Failures,
            (std::vector<DecoderFailure>{{"uart-2", 0, "does not start with Baud rate 0", true}}));
  std::vector<std::string> texts;
  for (const Annotation& a : beside.Annotations) texts.push_back(a.Decoder + " " + a.Texts[0]);
  EXPECT_EQ(texts, (std::vector<std::string>{"uart-1 31", "uart-1 32"}));
}

}  // namespace
}  // namespace kvx::decode
