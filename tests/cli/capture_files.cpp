#include "cli/capture_files.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

namespace kvx::testing {

namespace fs = std::filesystem;

std::uint8_t Crc8Maxim(const Bytes& bytes) {
  std::uint8_t crc = 0;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint8_t>((crc >> 1) ^ 0x8C) : crc >> 1;
  }
  return crc;
}

Bytes CaptureFile(const Header& h, const Bytes& samples) {
  Bytes bytes;
  bytes.reserve(14 + samples.size());
  for (const std::uint8_t field : {static_cast<std::uint8_t>(h.count >> 8),
                                   static_cast<std::uint8_t>(h.count), h.frequency, h.mode})
    bytes.push_back(field);
  bytes.insert(bytes.end(), h.levels.begin(), h.levels.end());
  bytes.push_back(h.edge);
  bytes.insert(bytes.end(), samples.begin(), samples.end());
  bytes.push_back(Crc8Maxim(bytes));
  return bytes;
}

Bytes RandomSamples(std::size_t n, unsigned seed) {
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
