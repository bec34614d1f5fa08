/*
 * Turns 8-bit colours into the pixel values of an X visual described by its channel masks. of()
 * checks the masks and fills a table per channel with values already resized and shifted, so that
 * pixel() and pack() only combine entries. pack() expects the 0xRRGGBB form that scaled_pixel()
 * writes when scaled_as_is() is false.
 */
#include "platform/sdl/x11_pixel_format.h"

#include <bit>

namespace vorella {

namespace {

struct Channel {
  int shift = 0;
  int bits = 0;
};

// A mask's one run of 1 to 16 bits, or nullopt.
std::optional<Channel> channel_of(unsigned long mask) {
  if (mask == 0) return std::nullopt;
  const int shift = std::countr_zero(mask);
  const unsigned long run = mask >> shift;
  // Adding 1 to an unbroken run carries past all its bits: 0x7E0 gives run 0x3F, and 0x3F & 0x40
  // is 0. Mask 0xA gives 5, and 5 & 6 is 4, so it is refused.
  if ((run & (run + 1)) != 0 || run > 0xFFFFu) return std::nullopt;
  return Channel{shift, std::popcount(run)};
}

// An 8-bit channel value in `bits` bits: its top bits, or wider with its top bits repeated
// below, so that 0 stays 0 and 255 becomes the channel's largest value.
uint32_t resized(uint32_t value, int bits) {
  // In 5 bits 255 becomes 31; in 10 bits 0x80 becomes 0x200 | 0x2 = 0x202.
  if (bits <= 8) return value >> (8 - bits);
  return (value << (bits - 8)) | (value >> (16 - bits));
}

}  // namespace

std::optional<X11PixelFormat> X11PixelFormat::of(unsigned long red_mask, unsigned long green_mask,
                                                 unsigned long blue_mask, int depth,
                                                 int bits_per_pixel) {
  const auto red = channel_of(red_mask);
  const auto green = channel_of(green_mask);
  const auto blue = channel_of(blue_mask);
  const unsigned long colour_bits = red_mask | green_mask | blue_mask;
  // Shifting by one less than the pixel's width avoids an undefined shift by 32 where unsigned
  // long has 32 bits.
  if ((bits_per_pixel != 16 && bits_per_pixel != 32) || !red || !green || !blue ||
      colour_bits >> (bits_per_pixel - 1) > 1)
    return std::nullopt;
  X11PixelFormat format;
  format.bits_per_pixel_ = bits_per_pixel;
  format.as_is_ = bits_per_pixel == 32 && red->bits == 8 && green->bits == 8 && blue->bits == 8;
  // With 8-bit channels in the low 24 bits this is 0xFF000000.
  if (depth == 32 && bits_per_pixel == 32) format.opaque_ = ~static_cast<uint32_t>(colour_bits);
  for (uint32_t value = 0; value < 256; ++value) {
    format.red_[value] = resized(value, red->bits) << red->shift;
    format.green_[value] = resized(value, green->bits) << green->shift;
    format.blue_[value] = resized(value, blue->bits) << blue->shift;
  }
  return format;
}

uint32_t X11PixelFormat::pixel(Rgb8 colour) const {
  return red_[colour.red] | green_[colour.green] | blue_[colour.blue] | opaque_;
}

uint32_t X11PixelFormat::scaled_pixel(Rgb8 colour) const {
  if (as_is_) return pixel(colour);
  return uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | uint32_t{colour.blue};
}

void X11PixelFormat::pack(const uint32_t* from, void* to, int count) const {
  const auto packed = [&](uint32_t scaled) {
    return red_[scaled >> 16 & 0xFFu] | green_[scaled >> 8 & 0xFFu] | blue_[scaled & 0xFFu] |
           opaque_;
  };
  if (bits_per_pixel_ == 32) {
    auto* out = static_cast<uint32_t*>(to);
    for (int i = 0; i < count; ++i) out[i] = packed(from[i]);
  } else {
    auto* out = static_cast<uint16_t*>(to);
    // The cast loses nothing, as of() refuses masks that reach past a pixel's 16 bits.
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint16_t>(packed(from[i]));
  }
}

}  // namespace vorella
