// The desktop's scaler on one picture, for the browser tests to hold the page against:
// reads a palette (16 x R G B, 8-bit) and 640 x 480 colour indices on standard input, and
// writes the picture scaled to fill WIDTH x HEIGHT as R G B bytes on standard output.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "device/picture/picture_scaler.h"

using namespace vorella;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: scale_picture WIDTH HEIGHT < palette-and-indices\n", stderr);
    return 2;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  unsigned char palette[48];
  std::vector<ColourIndex> pixels(static_cast<size_t>(screen_width) * screen_height);
  if (width <= 0 || height <= 0 ||
      std::fread(palette, 1, sizeof palette, stdin) != sizeof palette ||
      std::fread(pixels.data(), 1, pixels.size(), stdin) != pixels.size()) {
    std::fputs("scale_picture: short input or a bad size\n", stderr);
    return 2;
  }
  PictureScaler::Colours colours{};
  for (size_t slot = 0; slot < colours.size(); ++slot)
    colours[slot] = palette[slot * 3] | palette[slot * 3 + 1] << 8 |
                    static_cast<uint32_t>(palette[slot * 3 + 2]) << 16 | 0xFF000000u;
  std::vector<uint32_t> target(static_cast<size_t>(width) * static_cast<size_t>(height));
  PictureScaler scaler;
  scaler.set_layout({0, 0, width, height});
  scaler.draw(PictureScaler::Pixels(pixels.data(), pixels.size()), colours,
              {0, 0, screen_width - 1, screen_height - 1},
              {target.data(), width, height, static_cast<ptrdiff_t>(width) * 4});
  std::vector<unsigned char> rgb;
  rgb.reserve(target.size() * 3);
  for (const uint32_t pixel : target) {
    rgb.push_back(static_cast<unsigned char>(pixel));
    rgb.push_back(static_cast<unsigned char>(pixel >> 8));
    rgb.push_back(static_cast<unsigned char>(pixel >> 16));
  }
  return std::fwrite(rgb.data(), 1, rgb.size(), stdout) == rgb.size() ? 0 : 1;
}
