// The error boxes of the acquisition, line-error recovery, and ticks, STOP and GO arriving
// while a box is open.
#include <gtest/gtest.h>

#include "device/acquisition_fixture.h"

namespace kvx::testing {
namespace {

using Strings = std::vector<std::string>;
using namespace std::string_literals;

// Samples put in the host before GO, to tell whether a failed acquisition kept or replaced the
// earlier capture.
const SampleBuffer kPreviousCapture = {0x80, 0x40, 0x20};

// One text delivered before the first tick, with the error box the acquisition must show for it.
struct IdentificationCase {
  std::string received;
  std::string box;  // empty: accepted
};

class Identification : public AcquisitionTest,
                       public ::testing::WithParamInterface<IdentificationCase> {};

TEST_P(Identification, FirstTickAcceptsOnlyTheIdentificationAndOtherwiseStopsThenReports) {
  host.Samples = kPreviousCapture;
  acquisition.Go();
  // DeliverText queues the text on the scripted port so the first tick finds it already waiting.
  link.DeliverText(GetParam().received);
  acquisition.Tick();
  if (GetParam().box.empty()) {
    EXPECT_TRUE(host.Boxes.empty());
    EXPECT_EQ(acquisition.State(), StateAwaitData);
    // Accepted, the first tick writes only the acquire packet after the identify byte: 1 +
    // kAcquireCommandSize bytes in all.
    EXPECT_EQ(link.Written().size(), 1 + kAcquireCommandSize);
    return;
  }
  EXPECT_EQ(host.Boxes, (Strings{GetParam().box}));
  // STOP first (Quit, close, timer off), then the box; the previous capture stays.
  EXPECT_LT(JournalIndex("write 51"), JournalIndex("close"));
  EXPECT_LT(JournalIndex("close"), JournalIndex("box " + GetParam().box));
  EXPECT_LT(JournalIndex("idle"), JournalIndex("box " + GetParam().box));
  // Only the identify command and the Quit were ever written, so no acquire packet left before the
  // rejection.
  EXPECT_EQ(link.Written(), (std::vector<std::uint8_t>{CmdIdentify, CmdQuit}));
  EXPECT_FALSE(host.TimerEnabled);
  EXPECT_FALSE(acquisition.Running());
  EXPECT_EQ(host.Samples, kPreviousCapture);
  // The identification failures leave panel 9 blank; only the transfer timeout writes "Error"
  // there.
  EXPECT_EQ(host.Panels[kBytesStatusPanel], "");
}

// With the s suffix the string keeps its bytes after the NUL, so the exact text, or the text
// followed by NUL and junk, is accepted; a trailing CR LF, another version or 1500 bytes give the
// identification error, while a mere prefix or nothing at all counts as no answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, Identification,
    ::testing::Values(
        IdentificationCase{"KVX_MORDELIN_V1", ""},
        IdentificationCase{"KVX_MORDELIN_V1\0zq\r\n"s, ""},
        IdentificationCase{"KVX_MORDELIN_V1\r\n", std::string(kIdentificationErrorText)},
        IdentificationCase{"KVX_MORDELIN_V2", std::string(kIdentificationErrorText)},
        IdentificationCase{std::string(1500, 'K'), std::string(kIdentificationErrorText)},
        IdentificationCase{"KVX_MORDELIN_V", std::string(kNoAnswerErrorText)},
        IdentificationCase{"", std::string(kNoAnswerErrorText)}));

TEST_F(AcquisitionTest, Error2StopsReportsThenMarksPanel9AndKeepsTheBlocksRead) {
  GoToTransfer(2048);
  acquisition.Tick();  // block 0 read, block 1 requested and never sent
  // Counting the tick that read block 0 as the first, the loop runs ticks 2 to limit - 1 with no
  // box, and the next tick, number limit, must raise it: the timeout comes neither early nor late.
  const std::int32_t limit = TransferTimeoutTicks(2048);
  for (std::int32_t t = 2; t < limit; ++t) acquisition.Tick();
  EXPECT_TRUE(host.Boxes.empty());
  acquisition.Tick();

  EXPECT_EQ(host.Boxes, (Strings{std::string(kResponseErrorText)}));
  EXPECT_LT(JournalIndex("close"), JournalIndex("box " + std::string(kResponseErrorText)));
  // Panel 9 turns to "Error" only after the box closes.
  EXPECT_LT(JournalIndex("box closed"), JournalIndex("panel 9 Error"));
  EXPECT_EQ(host.Panels[kBytesStatusPanel], "Error");
  // Block 0, read before the timeout, stays in the samples in place of the earlier capture.
  EXPECT_EQ(host.Samples, Reordered(DeviceBlock(0)));
  EXPECT_EQ(host.Completions, 0);
  // After the packet only the request for block 1 and the Quit went out.
  EXPECT_EQ(WrittenAfterPacket(), (std::vector<std::uint8_t>{1, CmdQuit}));
}

TEST_F(AcquisitionTest, Error3ReportsBothChecksumsThenStopsKeepingTheNewSamples) {
  const std::uint8_t counted = Crc8(DeviceCapture(2048));
  // XOR with 0x81 always changes two bits, so the answer can never equal the true checksum.
  const auto wrong = static_cast<std::uint8_t>(counted ^ 0x81);
  AnswerLikeDevice(wrong);
  host.Pending.BufferSize = 2048;
  host.Samples = kPreviousCapture;
  acquisition.Go();
  TickUntilIdle();

  // The box text carries both the checksum received and the one counted.
  const std::string text = CrcMismatchText(wrong, counted);
  EXPECT_EQ(host.Boxes, (Strings{text}));
  // Unlike error 2, the box comes before STOP writes the Quit.
  EXPECT_LT(JournalIndex("box " + text), JournalIndex("write 51"));
  EXPECT_EQ(host.Completions, 0);
  // The new samples stay in the host even though the checksum failed and nothing was completed.
  EXPECT_EQ(host.Samples, Reordered(DeviceCapture(2048)));
  EXPECT_FALSE(link.IsOpen());
}

TEST_F(AcquisitionTest, Error4WhenNoChecksumComesWithin200Milliseconds) {
  GoToAwaitData(1024);
  link.Deliver(DeviceBlock(0));  // and nothing on 0x43
  // The first tick begins the transfer and the second reads block 0, which completes a 1024-sample
  // capture, so the checksum is asked for.
  acquisition.Tick();
  acquisition.Tick();
  ASSERT_EQ(acquisition.State(), StateCrcCheck);
  const std::size_t mark = journal.size();
  // The checksum state ticks every 200 ms, so one tick that finds no byte is the whole wait.
  acquisition.Tick();
  const std::string box = "box " + std::string(kCrcNotSentErrorText);
  // The timer stops before the box; the STOP steps (purge, Quit, close, timer off, idle, progress
  // 0) run only after the box closes.
  EXPECT_EQ(JournalFrom(mark), (Strings{"timer off", box, "box closed", "purge", "write 51",
                                        "close", "timer off", "idle", "progress 0"}));
  EXPECT_EQ(host.Samples, Reordered(DeviceBlock(0)));
}

TEST_F(AcquisitionTest, AChecksumQueryThatFindsNothingToReadCountsAsNoChecksum) {
  GoToAwaitData(1024);
  link.Deliver(DeviceBlock(0));
  acquisition.Tick();
  acquisition.Tick();
  ASSERT_EQ(acquisition.State(), StateCrcCheck);
  // The driver reported a byte, but the read finds none (the line went away between the two):
  // no stale byte may pass for the checksum, even when the checksum is 0.
  link.ReportedQueue = 1;
  acquisition.Tick();
  // It ends as error 4, with nothing completed.
  EXPECT_EQ(host.Boxes, (Strings{std::string(kCrcNotSentErrorText)}));
  EXPECT_EQ(host.Completions, 0);
}

TEST_F(AcquisitionTest, Error5ReportsAShortReadAndGoesOnWithTheBytesItHas) {
  GoToTransfer(2048);
  // The next read returns only 1000 bytes even though a whole block is queued.
  link.LimitNextRead(1000);
  acquisition.Tick();
  EXPECT_EQ(host.Boxes, (Strings{std::string(kBlockSizeErrorText)}));
  // Error 5 does not stop the acquisition: it stays running with the timer on.
  EXPECT_TRUE(acquisition.Running());
  EXPECT_TRUE(host.TimerEnabled);
  EXPECT_EQ(acquisition.BytesReceived(), 1000u);
  const std::vector<std::uint8_t> block = DeviceBlock(0);
  // The running checksum covers just the 1000 bytes actually read.
  EXPECT_EQ(acquisition.RunningCrc(), Crc8(std::span(block).first(1000)));
  EXPECT_EQ(host.Samples, Reordered({block.begin(), block.begin() + 1000}));
  EXPECT_EQ(host.Panels[kBytesStatusPanel], "1000 Bytes read");
  // The request for block 1 still goes out after the short block.
  EXPECT_EQ(WrittenAfterPacket(), (std::vector<std::uint8_t>{1}));
}

TEST_F(AcquisitionTest, TicksThatFallDueWhileABoxIsOpenAreDropped) {
  GoToTransfer(2048);
  link.LimitNextRead(1000);
  int queriesDuringBox = -1;
  // Runs while the box is open: block 1 is queued and five ticks arrive, and the status queries
  // they make are counted.
  host.WhileBoxOpen = [&](std::string_view) {
    const int before = link.StatusQueries();
    link.Deliver(DeviceBlock(1));
    for (int i = 0; i < 5; ++i) acquisition.Tick();
    queriesDuringBox = link.StatusQueries() - before;
  };
  acquisition.Tick();
  // Not one of the five ticks queried the port, so they were dropped and none was kept for later.
  EXPECT_EQ(queriesDuringBox, 0);
  EXPECT_EQ(acquisition.BytesReceived(), 1000u);
  // Once the box is closed, ticks run again.
  acquisition.Tick();
  EXPECT_GT(acquisition.BytesReceived(), 1000u);
}

TEST_F(AcquisitionTest, StopPressedDuringTheError5BoxEndsTheAcquisitionForGood) {
  GoToTransfer(4096);
  link.LimitNextRead(1000);
  // The STOP comes from inside the box, before the short-read step has finished.
  host.WhileBoxOpen = [&](std::string_view) { acquisition.Stop(StopOrigin::ToolButton); };
  acquisition.Tick();
  const std::size_t afterBox = static_cast<std::size_t>(JournalIndex("box closed"));
  EXPECT_EQ(journal.size(), afterBox + 1);  // nothing after the box: no request, no timer
  // The 1000 bytes of the short read are not counted once STOP has ended the acquisition.
  EXPECT_EQ(acquisition.BytesReceived(), 0u);
  EXPECT_FALSE(host.TimerEnabled);
  EXPECT_EQ(host.Panels[kBytesStatusPanel], "Stopped");
  EXPECT_EQ(link.Written().back(), CmdQuit);
  // A tick after that adds nothing to the journal.
  acquisition.Tick();
  EXPECT_EQ(journal.size(), afterBox + 1);
}

TEST_F(AcquisitionTest, AGoDuringTheBoxOfAnEndedAcquisitionIsNotStoppedOrOverwritten) {
  // Error 3: the user presses STOP and GO while the box is open; the new acquisition survives.
  AnswerLikeDevice(0x00);
  // The checksum answer of 0x00 was set just above; the capture is one block.
  host.Pending.BufferSize = 1024;
  bool pressed = false;
  host.WhileBoxOpen = [&](std::string_view) {
    // The guard makes only the first box press STOP and GO, so a box from the new acquisition does
    // not restart it again.
    if (pressed) return;
    pressed = true;
    acquisition.Stop(StopOrigin::ToolButton);
    acquisition.Go();
  };
  acquisition.Go();
  for (int i = 0; i < 10 && host.Boxes.empty(); ++i) acquisition.Tick();
  ASSERT_EQ(host.Boxes.size(), 1u);
  EXPECT_TRUE(acquisition.Running());
  EXPECT_TRUE(link.IsOpen());
  EXPECT_TRUE(host.TimerEnabled);
  // The new acquisition is waiting for its identification, so nothing left over from the ended one
  // stopped or reset it.
  EXPECT_EQ(acquisition.State(), StateIdentify);

  // Error 2: a GO during its box keeps the new acquisition's panel 9 clear of "Error".
  host.Boxes.clear();
  pressed = false;
  host.WhileBoxOpen = [&](std::string_view) {
    if (!pressed) acquisition.Go();
    pressed = true;
  };
  // The device stops answering, so only the identification already sent for the new GO and the
  // single byte below arrive.
  link.OnWrite = nullptr;
  acquisition.Tick();  // identification (delivered by the GO above)
  link.Deliver({0x00});
  acquisition.Tick();  // the transfer begins with one byte, and no more come
  // Enough ticks for the transfer timeout of a 1024-sample capture to raise error 2.
  for (int i = 0; i < 25 && host.Boxes.empty(); ++i) acquisition.Tick();
  ASSERT_EQ(host.Boxes, (Strings{std::string(kResponseErrorText)}));
  EXPECT_TRUE(acquisition.Running());
  EXPECT_EQ(host.Panels[kBytesStatusPanel], "");
}

TEST_F(AcquisitionTest, LineErrorHalfWayThroughBlock3AsksForTheWholeBlockAgain) {
  AnswerLikeDevice();
  host.Pending.BufferSize = 8192;
  acquisition.Go();
  while (acquisition.BlockIndex() < 3) acquisition.Tick();
  // Block 3 was requested; half of it arrives, then the line reports an error.
  link.OnWrite = nullptr;
  // Drops what the device had already queued for block 3, so only the half delivered next is
  // waiting.
  link.Purge();
  const std::vector<std::uint8_t> block3 = DeviceBlock(3);
  link.Deliver(std::span(block3).first(512));
  link.RaiseLineError();
  // The counters, checksum and samples are saved so the recovery can be shown to leave them
  // untouched.
  const std::uint32_t bytes = acquisition.BytesReceived();
  const std::uint8_t crc = acquisition.RunningCrc();
  const SampleBuffer samples = host.Samples;

  std::size_t mark = journal.size();
  acquisition.Tick();
  // The line error makes the tick pause: the timer goes off and comes back at 270 ms, with nothing
  // read.
  EXPECT_EQ(JournalFrom(mark), (Strings{"timer off", "timer on 270"}));
  EXPECT_TRUE(acquisition.RecoveryPending());

  link.Deliver(std::span(block3).subspan(512, 100));  // still arriving during the pause
  // The device answers again, so the repeated request gets block 3.
  AnswerLikeDevice();
  mark = journal.size();
  acquisition.Tick();
  // The recovery reads and drops what was queued, purges, asks for block 3 again and returns to
  // the 50 ms interval.
  EXPECT_EQ(JournalFrom(mark), (Strings{"read 512", "purge", "write 03", "timer on 50"}));
  EXPECT_FALSE(acquisition.RecoveryPending());
  EXPECT_EQ(acquisition.State(), StateTransfer);
  EXPECT_EQ(acquisition.BlockIndex(), 3);
  EXPECT_EQ(acquisition.BytesReceived(), bytes);
  EXPECT_EQ(acquisition.RunningCrc(), crc);
  EXPECT_EQ(host.Samples, samples);

  TickUntilIdle();
  // The capture completes: the half block dropped during recovery never entered the checksum.
  EXPECT_EQ(host.Completions, 1);  // the dropped bytes never reached the checksum
  EXPECT_EQ(host.Samples, Reordered(DeviceCapture(8192)));
  // Block 3 appears twice: once before the line error and once from the recovery.
  EXPECT_EQ(WrittenAfterPacket(),
            (std::vector<std::uint8_t>{1, 2, 3, 3, 4, 5, 6, 7, CmdChecksum, CmdQuit}));
}

TEST_F(AcquisitionTest, LineErrorRecoveryDropsAtMostOneBlockAndKeepsEachStatesInterval) {
  GoToAwaitData(1024);
  // More than a block of filler arrives while waiting for data, and the line reports an error.
  link.Deliver(std::vector<std::uint8_t>(1500, 0x33));
  link.RaiseLineError();
  acquisition.Tick();
  std::size_t mark = journal.size();
  acquisition.Tick();
  // The recovery reads at most 1024 of the 1500 bytes, then asks for block 0 again while staying
  // in the await-data state.
  EXPECT_EQ(JournalFrom(mark), (Strings{"read 1024", "purge", "write 00", "timer on 50"}));
  EXPECT_EQ(acquisition.State(), StateAwaitData);

  // In the checksum state the checksum is asked for again, and the interval returns to
  // 200 ms; the device's answer to that is then checked, not a block's first byte.
  link.Deliver(DeviceBlock(0));
  acquisition.Tick();
  acquisition.Tick();
  ASSERT_EQ(acquisition.State(), StateCrcCheck);
  link.RaiseLineError();
  acquisition.Tick();
  mark = journal.size();
  acquisition.Tick();
  // Nothing was queued this time, so the read is of 0 bytes; the checksum is asked for again at
  // 200 ms.
  EXPECT_EQ(JournalFrom(mark), (Strings{"read 0", "purge", "write 43", "timer on 200"}));
  EXPECT_EQ(acquisition.State(), StateCrcCheck);
  // For a 1024-sample capture the checksum of block 0 is the checksum of the whole capture.
  link.Deliver({Crc8(DeviceBlock(0))});
  acquisition.Tick();
  EXPECT_EQ(host.Completions, 1);
  EXPECT_TRUE(host.Boxes.empty());
}

TEST_F(AcquisitionTest, StopDuringTheLineErrorPauseEndsIt) {
  GoToTransfer(2048);
  link.RaiseLineError();
  acquisition.Tick();
  ASSERT_TRUE(acquisition.RecoveryPending());
  acquisition.Stop(StopOrigin::MenuItem);
  const std::size_t mark = journal.size();
  acquisition.Tick();
  // STOP cancels the pending recovery: the tick after it logs nothing.
  EXPECT_TRUE(JournalFrom(mark).empty());
  EXPECT_FALSE(acquisition.RecoveryPending());
}

TEST_F(AcquisitionTest, ALineErrorAtTheSecondChecksumQueryRepeatsTheRequest) {
  GoToAwaitData(1024);
  link.Deliver(DeviceBlock(0));
  acquisition.Tick();
  acquisition.Tick();
  ASSERT_EQ(acquisition.State(), StateCrcCheck);
  // The step disables the timer between the tick's query and its own: the error shows only at
  // the step's query.
  bool raised = false;
  // The error is raised the first time the timer is switched off, after the tick's own query has
  // already passed.
  host.OnTimer = [&](bool enabled) {
    if (!enabled && !raised) link.RaiseLineError();
    // Set on every call, so the error is raised only once.
    raised = true;
  };
  const std::size_t mark = journal.size();
  acquisition.Tick();
  // No 270 ms pause and no box: the error seen at the step's query just makes it ask for the
  // checksum again.
  EXPECT_EQ(JournalFrom(mark), (Strings{"timer off", "timer off", "panel 7 CRC checking...",
                                        "purge", "write 43", "timer on 200"}));
  EXPECT_TRUE(host.Boxes.empty());

  link.Deliver({Crc8(DeviceBlock(0))});
  acquisition.Tick();
  EXPECT_EQ(host.Completions, 1);
  // The checksum is asked for twice, then the Quit follows the success.
  EXPECT_EQ(WrittenAfterPacket(), (std::vector<std::uint8_t>{CmdChecksum, CmdChecksum, CmdQuit}));
}

}  // namespace
}  // namespace kvx::testing
