/*
 * Turns a screen's palette and pixel indexes into a PNG held in memory, then hands the finished
 * bytes to write_output_file. libpng delivers its output piece by piece to append_bytes, and its
 * errors jump back to the setjmp in encode_screen_png. Since writing starts only after encoding
 * has succeeded, an encoding failure leaves the path untouched.
 */
#include "png_writer.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <new>

#include "machine/palette_colour.h"
#include "output_file.h"

namespace vorella {

namespace {

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  try {
    bytes->insert(bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");  // no exception may cross libpng's frames
  }
}

// The vector needs no flushing, but a null here would make libpng use its default, which treats
// the io pointer as a FILE*.
void no_flush(png_structp) {}

}  // namespace

bool encode_screen_png(const Screen& screen, std::vector<uint8_t>& png_bytes, std::string& reason) {
  png_bytes.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // The null tests come first because png_jmpbuf needs a live png. setjmp gives 0 when set up and
  // non-zero when png_error jumps back, so later failures also land here.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    reason = "the picture could not be encoded as PNG (out of memory)";
    return false;
  }
  png_set_write_fn(png, &png_bytes, append_bytes, no_flush);
  png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, 16> palette{};
  for (size_t slot = 0; slot < palette.size(); ++slot) {
    const Rgb8 colour = rgb8_of(screen.palette[slot]);
    palette[slot] = {colour.red, colour.green, colour.blue};
  }
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < screen_height; ++y)
    png_write_row(png, &screen.pixels[static_cast<size_t>(y * screen_width)]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool write_screen_png(const Screen& screen, const std::string& path, std::string& reason) {
  std::vector<uint8_t> png;
  return encode_screen_png(screen, png, reason) && write_output_file(path, png, reason);
}

}  // namespace vorella
