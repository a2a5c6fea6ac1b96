// GO, the identification, the transfer and STOP of a sound acquisition.
#include <gtest/gtest.h>

#include "device/acquisition_fixture.h"

namespace kvx::testing {
namespace {

using Strings = std::vector<std::string>;

TEST_F(AcquisitionTest, GoCommitsOpensPurgesIdentifiesAndStartsTheTimer) {
  // Frequency index, buffer size, trigger mode and port, the same order as the settings summary.
  host.Pending = {2, 8192, AutoEdge, "COM3"};
  host.Panels[kBytesStatusPanel] = "1024 Bytes read";
  acquisition.Go();
  // GO commits the pending settings, opens and purges the port, sends identify (0x49), marks
  // running, starts the 50 ms timer and clears panel 9.
  EXPECT_EQ(journal, (Strings{"commit", "open COM3", "purge", "write 49", "running",
                              "timer on 50", "panel 9 "}));
  EXPECT_EQ(host.Active, host.Pending);
  EXPECT_TRUE(acquisition.Running());
  EXPECT_EQ(acquisition.State(), StateIdentify);
  EXPECT_EQ(host.Panels[kBytesStatusPanel], "");
}

TEST_F(AcquisitionTest, GoWithAPortThatWillNotOpenOnlyCommitsAndSaysSo) {
  host.Pending = {2, 8192, AutoCmp, "COM2"};
  link.OpenSucceeds = false;
  acquisition.Go();
  // The failed open still commits the settings, and its box is the only other thing logged.
  EXPECT_EQ(journal, (Strings{"commit", "open COM2 failed", "box Port opening error.",
                              "box closed"}));
  EXPECT_EQ(host.Active, host.Pending);  // the summary line shows the new settings
  EXPECT_TRUE(link.Written().empty());
  EXPECT_FALSE(host.TimerEnabled);
  EXPECT_FALSE(acquisition.Running());
  // With the port closed, a tick never queries the port.
  acquisition.Tick();
  EXPECT_EQ(link.StatusQueries(), 0);

  // A later GO tries again.
  link.OpenSucceeds = true;
  acquisition.Go();
  EXPECT_TRUE(link.IsOpen());
  // The retry opens the port and writes the identify byte.
  EXPECT_EQ(link.Written(), (std::vector<std::uint8_t>{CmdIdentify}));
}

TEST_F(AcquisitionTest, IdentificationSendsThePacketOfTheSettingsAndPatternOfThatMoment) {
  host.Pending = {1, 4096, AutoEdge, "COM1"};
  host.Pattern.TriggerLevels = {0, 0, 0, 0, 0, 0, 0, 0};
  acquisition.Go();
  // A channel button changed after GO still counts: the packet is built at identification.
  host.Pattern.TriggerLevels[4] = 1;
  host.Pattern.EdgeChannel = 4;
  link.DeliverText(IdentificationString);
  const std::size_t mark = journal.size();
  acquisition.Tick();
  // The identification is read as 15 bytes, and the packet is built from the pattern as it is at
  // this tick, so the changes made after GO are in it.
  EXPECT_EQ(JournalFrom(mark), (Strings{"read 15", "timer off", "purge",
                                        "write 41 03 05 02 02 03 0F", "timer on 50"}));
  EXPECT_EQ(acquisition.State(), StateAwaitData);
  EXPECT_EQ(acquisition.BlockIndex(), 0);
  // Block index and running checksum start at zero for every transfer.
  EXPECT_EQ(acquisition.RunningCrc(), 0);
}

TEST_F(AcquisitionTest, AwaitDataWaitsForAsLongAsItTakesThenStartsTheTransferWithoutReading) {
  host.Samples = {1, 2, 3};
  GoToAwaitData();
  // At 50 ms a tick, 500 ticks are 25 s with no data, and still no timeout.
  for (int i = 0; i < 500; ++i) acquisition.Tick();
  EXPECT_EQ(acquisition.State(), StateAwaitData);
  EXPECT_TRUE(host.Boxes.empty());
  EXPECT_TRUE(host.TimerEnabled);
  EXPECT_EQ(host.Samples, (SampleBuffer{1, 2, 3}));

  link.Deliver({0x11});
  const std::size_t mark = journal.size();
  acquisition.Tick();
  // The first byte starts the transfer by clearing the samples only; it stays queued, as the queue
  // check below shows.
  EXPECT_EQ(JournalFrom(mark), (Strings{"clear samples"}));
  EXPECT_EQ(acquisition.State(), StateTransfer);
  EXPECT_EQ(acquisition.BytesReceived(), 0u);
  EXPECT_EQ(acquisition.TransferTicks(), 0);
  EXPECT_EQ(link.Queued(), 1u);

  acquisition.Stop(StopOrigin::ToolButton);
  EXPECT_EQ(link.Written().back(), CmdQuit);
}

struct TransferCase {
  std::uint32_t bufferSize;
  std::vector<std::uint8_t> afterPacket;  // block requests, checksum request, quit
};

class SoundTransfer : public AcquisitionTest,
                      public ::testing::WithParamInterface<TransferCase> {};

TEST_P(SoundTransfer, RequestsEachBlockInTurnChecksAndInstallsTheCapture) {
  const TransferCase& c = GetParam();
  AnswerLikeDevice();
  host.Pending.BufferSize = c.bufferSize;
  // Placeholder samples that the completed capture must replace.
  host.Samples = {9, 9};
  acquisition.Go();
  TickUntilIdle();

  EXPECT_EQ(WrittenAfterPacket(), c.afterPacket);
  EXPECT_TRUE(host.Boxes.empty());
  EXPECT_EQ(host.Completions, 1);
  EXPECT_EQ(host.Samples, Reordered(DeviceCapture(c.bufferSize)));
  EXPECT_EQ(acquisition.BytesReceived(), c.bufferSize);
  EXPECT_EQ(acquisition.RunningCrc(), Crc8(DeviceCapture(c.bufferSize)));
  EXPECT_EQ(host.Panels[kBytesStatusPanel], std::to_string(c.bufferSize) + " Bytes read");
  EXPECT_EQ(host.Panels[kTransferStatusPanel], "CRC checking...");
  // The progress bar is reset after the capture ends.
  EXPECT_EQ(host.Progress, 0u);
  EXPECT_FALSE(host.Running);
  EXPECT_FALSE(link.IsOpen());

  // Block requests go out right after the block is taken, with no purge before them; the
  // checksum request comes after a purge, with the 200 ms interval; success, then STOP.
  for (std::size_t i = 1; i < journal.size(); ++i) {
    const std::string& entry = journal[i];
    // A block request is one byte, logged as "write " plus two hex digits (8 characters); the
    // identify, checksum and Quit bytes are excluded.
    const bool request = entry.size() == 8 && entry.starts_with("write ") &&
                         entry != "write 43" && entry != "write 51" && entry != "write 49";
    if (request) {
      EXPECT_TRUE(journal[i - 1].starts_with("append")) << entry;
    }
  }
  const std::ptrdiff_t checksum = JournalIndex("write 43");
  // Greater than 2, so the entries just before and after it exist.
  ASSERT_GT(checksum, 2);
  EXPECT_EQ(journal[static_cast<std::size_t>(checksum - 1)], "purge");
  EXPECT_EQ(journal[static_cast<std::size_t>(checksum + 1)], "timer on 200");
  EXPECT_LT(JournalIndex("complete"), JournalIndex("write 51"));
}

// Blocks are 1024 samples: one block needs no request, and 32768 needs requests 1 to 31 after
// block 0.
INSTANTIATE_TEST_SUITE_P(
    Sizes, SoundTransfer,
    ::testing::Values(TransferCase{1024, {CmdChecksum, CmdQuit}},
                      TransferCase{2048, {1, CmdChecksum, CmdQuit}},
                      TransferCase{32768, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                           12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                           23, 24, 25, 26, 27, 28, 29, 30, 31, CmdChecksum,
                                           CmdQuit}}),
    [](const auto& info) { return std::to_string(info.param.bufferSize); });

TEST_F(AcquisitionTest, ABlockIsReadOnlyWhenAllOfItIsQueued) {
  GoToAwaitData(2048);
  const std::vector<std::uint8_t> block = DeviceBlock(0);
  // One byte short of a full block.
  link.Deliver(std::span(block).first(1023));
  acquisition.Tick();  // the transfer begins
  const std::size_t mark = journal.size();
  acquisition.Tick();
  // A partial block updates the bar and panels but reads nothing.
  EXPECT_EQ(JournalFrom(mark), (Strings{"progress 1023", "panel 9 1023 Bytes read",
                                        "panel 7 0 sec"}));
  EXPECT_EQ(acquisition.BytesReceived(), 0u);
  EXPECT_EQ(acquisition.TransferTicks(), 1);

  link.Deliver({block.back()});
  acquisition.Tick();
  EXPECT_EQ(acquisition.BytesReceived(), 1024u);
  // The full block is read, and the request for block 1 follows at once.
  EXPECT_EQ(link.Written().back(), 1);
  EXPECT_EQ(host.Samples, Reordered(block));
}

TEST_F(AcquisitionTest, BytesReadShowsThePositionTheBarReportsBack) {
  GoToAwaitData(1024);
  link.Deliver(DeviceBlock(0));
  // A full block plus 300 bytes of filler is queued.
  link.Deliver(std::vector<std::uint8_t>(300, 0x55));  // more than the capture holds
  acquisition.Tick();
  const std::size_t mark = journal.size();
  acquisition.Tick();
  const Strings steps = JournalFrom(mark);
  ASSERT_GE(steps.size(), 2u);
  // The bar is at 1024 and not at the 1324 bytes queued, and panel 9 shows that same number.
  EXPECT_EQ(steps[0], "progress 1024");
  EXPECT_EQ(steps[1], "panel 9 1024 Bytes read");
}

TEST_F(AcquisitionTest, ElapsedSecondsCountTwentyTicksASecond) {
  GoToTransfer(8192);
  // Purge empties the queue, so no block completes and the ticks only count time.
  link.Purge();
  std::vector<std::string> seconds;
  for (int i = 0; i < 41; ++i) {
    acquisition.Tick();
    seconds.push_back(host.Panels[kTransferStatusPanel]);
  }
  // Each tick shows the ticks counted before it.
  EXPECT_EQ(seconds[19], "0 sec");
  // The 21st tick shows the 20 ticks counted before it: 20 / 20 = 1 sec.
  EXPECT_EQ(seconds[20], "1 sec");
  EXPECT_EQ(seconds[40], "2 sec");
}

struct StopCase {
  StopOrigin origin;
  const char* panel7;
  const char* panel9;
};

class StopOrigins : public AcquisitionTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopOrigins, QuitCloseTimerButtonsProgressAndPanelsByOrigin) {
  GoToAwaitData(4096);
  link.Deliver(DeviceBlock(0));
  acquisition.Tick();
  acquisition.Tick();  // block 0 read, block 1 requested
  // Seeded so that the test can see whether STOP clears panel 7.
  host.Panels[kTransferStatusPanel] = "0 sec";
  const std::uint8_t crc = acquisition.RunningCrc();
  const SampleBuffer samples = host.Samples;
  const std::size_t mark = journal.size();

  acquisition.Stop(GetParam().origin);
  Strings expected{"purge", "write 51", "close", "timer off", "idle"};
  // Only the tool button clears panel 7 and writes "Stopped" to panel 9; the menu item and the
  // acquisition itself leave both as they were.
  if (GetParam().origin == StopOrigin::ToolButton) {
    expected.push_back("panel 7 ");
    expected.push_back("panel 9 Stopped");
  }
  expected.push_back("progress 0");
  EXPECT_EQ(JournalFrom(mark), expected);
  EXPECT_EQ(host.Panels[kTransferStatusPanel], GetParam().panel7);
  EXPECT_EQ(host.Panels[kBytesStatusPanel], GetParam().panel9);
  // STOP leaves the state, the counters, the checksum and the samples as they were.
  EXPECT_EQ(acquisition.State(), StateTransfer);
  EXPECT_EQ(acquisition.BytesReceived(), 1024u);
  EXPECT_EQ(acquisition.BlockIndex(), 1);
  EXPECT_EQ(acquisition.RunningCrc(), crc);
  EXPECT_EQ(host.Samples, samples);
  EXPECT_FALSE(acquisition.Running());

  // A tick that still arrives does nothing.
  const int queries = link.StatusQueries();
  acquisition.Tick();
  EXPECT_EQ(link.StatusQueries(), queries);
}

// The expected panels after STOP, one case per origin; the last lambda names each instance after
// its origin.
INSTANTIATE_TEST_SUITE_P(
    Origins, StopOrigins,
    ::testing::Values(StopCase{StopOrigin::ToolButton, "", "Stopped"},
                      StopCase{StopOrigin::MenuItem, "0 sec", "1024 Bytes read"},
                      StopCase{StopOrigin::Acquisition, "0 sec", "1024 Bytes read"}),
    [](const auto& info) {
      switch (info.param.origin) {
        case StopOrigin::ToolButton: return std::string("ToolButton");
        case StopOrigin::MenuItem: return std::string("MenuItem");
        default: return std::string("Acquisition");
      }
    });

}  // namespace
}  // namespace kvx::testing
