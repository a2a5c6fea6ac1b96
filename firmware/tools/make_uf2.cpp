// korvex-make-uf2 IMAGE.bin OUTPUT.uf2: puts the boot loader's CRC into the linked flash image and
// writes it as a UF2 file for the Pico. A build tool, not installed.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "firmware/tools/flash_image.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvex-make-uf2 IMAGE.bin OUTPUT.uf2\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in), {}};
  const auto checked = kvx::firmware::WithBootLoaderCrc(image);
  if (!in.is_open() || !checked) {
    std::fprintf(stderr, "korvex-make-uf2: %s: not a flash image with a boot loader\n", argv[1]);
    return 1;
  }
  const std::vector<std::uint8_t> uf2 = kvx::firmware::BuildUf2(*checked);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(uf2.data()), static_cast<std::streamsize>(uf2.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "korvex-make-uf2: %s: cannot write\n", argv[2]);
    return 1;
  }
  return 0;
}
