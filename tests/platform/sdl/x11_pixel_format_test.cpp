// The X visuals' pixels that the picture is drawn in: 8-bit channels as they are, 10-bit and
// 5- or 6-bit ones packed from the scaler's 8-bit pixels, and the visuals refused.
#include "platform/sdl/x11_pixel_format.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace vorella {
namespace {

struct Visual {
  const char* name;
  unsigned long red_mask;
  unsigned long green_mask;
  unsigned long blue_mask;
  int depth;
  int bits_per_pixel;
};

TEST(X11PixelFormat, EachVisualsPixelsOfAColour) {
  const Rgb8 colour{255, 97, 1};  // a full, a middle and a low channel
  struct Case {
    Visual visual;
    bool as_is;
    uint32_t pixel;
  };
  const Case cases[] = {
      {{"24-bit RGB", 0xFF0000, 0xFF00, 0xFF, 24, 32}, true, 0xFF6101},
      {{"24-bit BGR", 0xFF, 0xFF00, 0xFF0000, 24, 32}, true, 0x0161FF},
      {{"32-bit ARGB: alpha opaque", 0xFF0000, 0xFF00, 0xFF, 32, 32}, true, 0xFFFF6101},
      // 97 = 0b01100001 -> 0b0110000101; 1 -> 0b0000000100
      {{"30-bit", 0x3FF00000, 0xFFC00, 0x3FF, 30, 32}, false, 0x3FF00000 | 0x185u << 10 | 0x4},
      {{"16-bit 565", 0xF800, 0x7E0, 0x1F, 16, 16}, false, 0xF800 | 24u << 5 | 0},
      {{"15-bit 555", 0x7C00, 0x3E0, 0x1F, 15, 16}, false, 0x7C00 | 12u << 5 | 0},
  };
  for (const Case& c : cases) {
    const Visual& v = c.visual;
    const auto format =
        X11PixelFormat::of(v.red_mask, v.green_mask, v.blue_mask, v.depth, v.bits_per_pixel);
    ASSERT_TRUE(format) << v.name;
    EXPECT_EQ(format->scaled_as_is(), c.as_is) << v.name;
    EXPECT_EQ(format->pixel(colour), c.pixel) << v.name;
    // The scaler's pixel of the colour is the visual's pixel of it as it is, or packed.
    if (c.as_is) {
      EXPECT_EQ(format->scaled_pixel(colour), c.pixel) << v.name;
      continue;
    }
    const std::array<uint32_t, 2> scaled{format->scaled_pixel(colour), format->scaled_pixel({})};
    std::array<uint32_t, 2> packed{};
    format->pack(scaled.data(), packed.data(), 2);
    uint32_t first = packed[0];
    uint32_t second = packed[1];
    if (v.bits_per_pixel == 16) {
      std::array<uint16_t, 4> halves{};
      std::memcpy(halves.data(), packed.data(), sizeof packed);
      first = halves[0];
      second = halves[1];
    }
    EXPECT_EQ(first, c.pixel) << v.name;
    EXPECT_EQ(second, format->pixel({})) << v.name;
  }
}

TEST(X11PixelFormat, PacksInPlaceAndWidensABlendByItsChannels) {
  const auto format = X11PixelFormat::of(0x3FF00000, 0xFFC00, 0x3FF, 30, 32);
  ASSERT_TRUE(format);
  // Half of 255 and 0 in each channel, as the scaler blends bytes.
  std::array<uint32_t, 3> row{0x808080, 0xFFFFFF, 0};
  format->pack(row.data(), row.data(), 3);
  EXPECT_EQ(row[0], 0x202u << 20 | 0x202u << 10 | 0x202u);
  EXPECT_EQ(row[1], 0x3FFFFFFFu);
  EXPECT_EQ(row[2], 0u);
}

TEST(X11PixelFormat, VisualsItCannotDrawIn) {
  const Visual refused[] = {
      {"24 bits a pixel", 0xFF0000, 0xFF00, 0xFF, 24, 24},
      {"8 bits a pixel", 0xE0, 0x1C, 0x3, 8, 8},
      {"a channel in two runs", 0xF0F000, 0xFF00, 0xFF, 24, 32},
      {"a channel of 17 bits", 0x1FFFF, 0, 0, 24, 32},
      {"no green", 0xFF0000, 0, 0xFF, 24, 32},
      {"masks past a 16-bit pixel", 0xFF0000, 0xFF00, 0xFF, 16, 16},
  };
  for (const Visual& v : refused)
    EXPECT_FALSE(
        X11PixelFormat::of(v.red_mask, v.green_mask, v.blue_mask, v.depth, v.bits_per_pixel))
        << v.name;
}

}  // namespace
}  // namespace vorella
