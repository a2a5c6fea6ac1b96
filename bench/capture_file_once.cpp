// Reads, checks and loads one capture file once, the way Open does, so that its peak memory
// can be measured from outside:
//   capture_file_once make FILE SAMPLES   writes a worst-case capture of SAMPLES samples
//   capture_file_once load FILE           loads FILE once and prints the samples loaded
//   /usr/bin/time -v build/bin/capture_file_once load FILE
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "files/capture_image.h"
#include "files/capture_load.h"
#include "files/file_io.h"

namespace {

int Usage() {
  std::fputs("usage: capture_file_once make FILE SAMPLES | load FILE\n", stderr);
  return 2;
}

int Make(const std::string& path, std::string_view count) {
  std::size_t samples = 0;
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), samples);
  if (error != std::errc{} || end != count.data() + count.size()) return Usage();
  std::vector<std::uint8_t> bytes(samples);
  for (std::size_t i = 0; i < samples; ++i) bytes[i] = (i % 2) ? 0xFF : 0x00;
  const auto image = kvx::BuildCaptureImage(static_cast<std::uint32_t>(samples), 0,
                                            kvx::AutoCmp, {}, 0, bytes);
  if (!kvx::WriteCaptureFile(path, image)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

int Load(const std::string& path) {
  const kvx::FileReadResult read = kvx::ReadCaptureFile(path);
  if (read.Status != kvx::FileReadStatus::Read) {
    std::fprintf(stderr, "cannot read %s (status %d)\n", path.c_str(),
                 static_cast<int>(read.Status));
    return 1;
  }
  const kvx::CaptureSettings settings;
  const auto loaded = kvx::LoadCapture(kvx::ParseCaptureImage(read.Bytes), settings, settings);
  if (!loaded) {
    std::fprintf(stderr, "%s is not sound\n", path.c_str());
    return 1;
  }
  std::printf("%zu samples loaded\n", loaded->Samples.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "make") return Make(args[1], args[2]);
  if (args.size() == 2 && args[0] == "load") return Load(args[1]);
  return Usage();
}
