#pragma once
// A copy of korvex-cli in PREFIX/bin, with or without firmware in PREFIX/share/korvex/firmware,
// as an installation lays them out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/cli_process.h"

namespace kvx::testing {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class InstalledFirmware : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = std::filesystem::temp_directory_path() /
              ("korvex-firmware-" + std::to_string(::getpid()));
    std::filesystem::remove_all(prefix_);
    std::filesystem::create_directories(prefix_ / "bin");
    std::filesystem::copy_file(KORVEX_CLI_PATH, Program());
  }
  void TearDown() override { std::filesystem::remove_all(prefix_); }

  std::filesystem::path Program() const { return prefix_ / "bin" / "korvex-cli"; }
  std::filesystem::path Installed() const {
    return prefix_ / "share" / "korvex" / "firmware" / "korvex-pico.uf2";
  }
  void Install(const std::string& bytes) {
    std::filesystem::create_directories(Installed().parent_path());
    WriteFile(Installed(), bytes);
  }
  // korvex-cli firmware ARGUMENTS, with NAME=VALUE entries added to the environment.
  Outcome Run(const std::vector<std::string>& arguments,
              const std::vector<std::string>& environment = {}) const {
    return RunProgram(Arguments(arguments), {environment, Program().string()});
  }
  Process Start(const std::vector<std::string>& arguments,
                const std::vector<std::string>& environment = {}) const {
    return Spawn(Arguments(arguments), {environment, Program().string()});
  }

  std::filesystem::path prefix_;
  // Not a real UF2: the command copies whatever is installed, byte for byte, zeros included.
  const std::string uf2_{"UF2\n\x00\x01\xff firmware bytes", 22};

 private:
  static std::vector<std::string> Arguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"firmware"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
  }
};

}  // namespace kvx::testing
