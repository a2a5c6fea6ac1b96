#pragma once
// Capture files composed byte by byte for the korvex-cli tests, with a check byte from the tests'
// own CRC routine rather than the program's, and a fixture with a folder of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "support/hand_made_capture.h"

namespace kvx::testing {

struct Header {
  std::uint16_t count = 1024;
  std::uint8_t frequency = 0;
  std::uint8_t mode = 0;
  std::array<std::uint8_t, 8> levels{};
  std::uint8_t edge = 0;
};

// The 13 header bytes, the samples and the check byte.
Bytes CaptureFile(const Header& h, const Bytes& samples);
Bytes RandomSamples(std::size_t n, unsigned seed);
std::string Contents(const std::filesystem::path& path);
inline long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

class CliFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Put(const std::string& name, const Bytes& bytes);
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  Outcome Cli(const std::vector<std::string>& arguments) const { return RunProgram(arguments); }

  std::filesystem::path dir_;
};

}  // namespace kvx::testing
