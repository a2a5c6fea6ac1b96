/*
 * Makes the inputs the korvex-cli tests share: capture files built from a Header, seeded random
 * samples, and a file read back whole. CliFolder creates a temporary folder in SetUp, fills it
 * through Put, and in TearDown deletes it with everything in it.
 */
#include "cli/capture_files.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

namespace kvx::testing {

namespace fs = std::filesystem;

Bytes CaptureFile(const Header& h, const Bytes& samples) {
  return HandMadeCapture{h.count, h.frequency, h.mode, h.levels, h.edge, samples}.File();
}

Bytes RandomSamples(std::size_t n, unsigned seed) {
  // A fixed seed gives the same bytes on every run, and each sample keeps the low 8 bits of one
  // draw.
  std::mt19937 random(seed);
  Bytes samples(n);
  for (std::uint8_t& s : samples) s = static_cast<std::uint8_t>(random());
  return samples;
}

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CliFolder::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "korvex-cli-test-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
}

void CliFolder::TearDown() { fs::remove_all(dir_); }

std::string CliFolder::Put(const std::string& name, const Bytes& bytes) {
  std::ofstream out(dir_ / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return (dir_ / name).string();
}

}  // namespace kvx::testing
