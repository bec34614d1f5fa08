#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "machine/palette_colour.h"

namespace vorella {

// The pixels of an X visual whose values are the colour itself: where each channel lies, how
// wide it is (5 to 16 bits) and how many bits a pixel takes in an image (16 or 32). The picture
// is scaled with 8-bit channels, as the scaler blends each byte alike; a visual with 8-bit
// channels in 32-bit pixels takes those as they are, any other has each row packed afterwards.
class X11PixelFormat {
 public:
  // The format, or nullopt where a mask is not one run of 1 to 16 bits or the pixels are not
  // 16 or 32 bits.
  static std::optional<X11PixelFormat> of(unsigned long red_mask, unsigned long green_mask,
                                          unsigned long blue_mask, int depth, int bits_per_pixel);

  int bits_per_pixel() const { return bits_per_pixel_; }
  int bytes_per_pixel() const { return bits_per_pixel_ / 8; }
  // Whether the scaler's pixels are this format's already: no packing.
  bool scaled_as_is() const { return as_is_; }

  // A colour as the scaler is to write it.
  uint32_t scaled_pixel(Rgb8 colour) const;
  // A colour as the visual's pixel value.
  uint32_t pixel(Rgb8 colour) const;
  // Turns count scaled pixels into this format's: to may be from itself at 32 bits a pixel.
  void pack(const uint32_t* from, void* to, int count) const;

 private:
  X11PixelFormat() = default;

  int bits_per_pixel_ = 32;
  bool as_is_ = false;
  uint32_t opaque_ = 0;  // the bits of a 32-bit deep pixel that are no colour's
  // Per 8-bit channel value, the visual's channel bits in place.
  std::array<uint32_t, 256> red_{};
  std::array<uint32_t, 256> green_{};
  std::array<uint32_t, 256> blue_{};
};

}  // namespace vorella
