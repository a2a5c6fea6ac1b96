#pragma once
// An Acquisition wired to a scripted port and a recording host that share one journal, plus a
// scripted device that answers commands the way the analyser does.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/acquisition.h"
#include "device/crc8.h"
#include "support/recording_host.h"
#include "support/scripted_link.h"

namespace kvx::testing {

// Device bytes of block k: every value occurs, and no two blocks are alike.
inline std::vector<std::uint8_t> DeviceBlock(std::uint8_t index) {
  std::vector<std::uint8_t> block(kBlockSize);
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<std::uint8_t>(i * 7 + index * 31 + (i >> 8));
  return block;
}

inline std::vector<std::uint8_t> DeviceCapture(std::uint32_t bufferSize) {
  std::vector<std::uint8_t> all;
  for (std::uint32_t k = 0; k < bufferSize / kBlockSize; ++k) {
    const std::vector<std::uint8_t> block = DeviceBlock(static_cast<std::uint8_t>(k));
    all.insert(all.end(), block.begin(), block.end());
  }
  return all;
}

inline SampleBuffer Reordered(const std::vector<std::uint8_t>& deviceBytes) {
  SampleBuffer samples;
  for (const std::uint8_t b : deviceBytes) samples.push_back(ReorderDeviceSample(b));
  return samples;
}

class AcquisitionTest : public ::testing::Test {
 protected:
  Journal journal;
  ScriptedLink link{&journal};
  RecordingHost host{&journal};
  Acquisition acquisition{link, host};

  // The scripted device answers: the identification on 0x49, block 0 after the acquire packet,
  // block k on request k, `crcAnswer` (default: the true checksum) on 0x43.
  void AnswerLikeDevice(std::optional<std::uint8_t> crcAnswer = std::nullopt) {
    link.OnWrite = [this, crcAnswer](std::span<const std::uint8_t> bytes) {
      if (bytes.size() == kAcquireCommandSize) {
        link.Deliver(DeviceBlock(0));
      } else if (bytes[0] == CmdIdentify) {
        link.DeliverText(IdentificationString);
      } else if (bytes[0] == CmdChecksum) {
        link.Deliver({crcAnswer ? *crcAnswer : Crc8(DeviceCapture(host.Active.BufferSize))});
      } else if (bytes[0] < 32) {
        link.Deliver(DeviceBlock(bytes[0]));
      }
    };
  }

  // GO, then the identification arrives for the first tick: the acquire packet goes out.
  void GoToAwaitData(std::uint32_t bufferSize = 1024) {
    host.Pending.BufferSize = bufferSize;
    acquisition.Go();
    link.DeliverText(IdentificationString);
    acquisition.Tick();
    ASSERT_EQ(acquisition.State(), StateAwaitData);
  }

  // ... and the first bytes of block 0 are seen: the transfer begins.
  void GoToTransfer(std::uint32_t bufferSize = 1024) {
    GoToAwaitData(bufferSize);
    link.Deliver(DeviceBlock(0));
    acquisition.Tick();
    ASSERT_EQ(acquisition.State(), StateTransfer);
  }

  // Ticks until the acquisition is over or `limit` ticks have passed; returns the ticks run.
  int TickUntilIdle(int limit = 1000) {
    int ticks = 0;
    while (acquisition.Running() && ticks < limit) {
      acquisition.Tick();
      ++ticks;
    }
    return ticks;
  }

  std::ptrdiff_t JournalIndex(const std::string& entry) const {
    const auto found = std::find(journal.begin(), journal.end(), entry);
    return found == journal.end() ? -1 : found - journal.begin();
  }

  std::vector<std::string> JournalFrom(std::size_t mark) const {
    return {journal.begin() + static_cast<std::ptrdiff_t>(mark), journal.end()};
  }

  // The bytes written after the acquire packet.
  std::vector<std::uint8_t> WrittenAfterPacket() const {
    const std::vector<std::uint8_t>& all = link.Written();
    // 0x49, then the seven bytes of the packet.
    const std::size_t start = 1 + kAcquireCommandSize;
    if (all.size() < start) return {};
    return {all.begin() + start, all.end()};
  }
};

}  // namespace kvx::testing
