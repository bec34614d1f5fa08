/*
 * Writes the screen's colour indices straight out as PNG rows through libpng, with the palette
 * widened to 8 bits. Failures come back as text in the reason, each path closing the file first if
 * it was opened.
 */
#include "png_writer.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace vorella {

namespace {

// Repeating the top two bits at the bottom makes 63 reach 252 | 3 = 255. It holds for levels up to
// 63; 64 would wrap to 4.
png_byte widened(uint8_t level) {
  return static_cast<png_byte>((level << 2) | (level >> 4));
}

}  // namespace

bool write_screen_png(const Screen& screen, const std::string& path, std::string& reason) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    reason = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // An error in the libpng calls below jumps back here with a nonzero value. The null tests come
  // first because png_jmpbuf needs a valid png.
  if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    reason = path + ": the PNG could not be written";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, screen_width, screen_height, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, 16> palette{};
  for (size_t slot = 0; slot < palette.size(); ++slot)
    palette[slot] = {widened(screen.palette[slot].red), widened(screen.palette[slot].green),
                     widened(screen.palette[slot].blue)};
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < screen_height; ++y)
    png_write_row(png, &screen.pixels[static_cast<size_t>(y * screen_width)]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes what stdio still buffers, so a full disk may show only here.
  if (std::fclose(file) != 0) {
    reason = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace vorella
