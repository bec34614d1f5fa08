/*
 * Keeps a scaled RGBA copy of the picture for a canvas of any size. A resize blanks the buffer and
 * makes the next update draw everything; otherwise only the changed pieces go through the scaler.
 */
#include "device/picture/scaled_rgba_picture.h"

#include "device/picture/present_area.h"
#include "device/picture/rgba_colours.h"

namespace vorella {

void ScaledRgbaPicture::resize(int width, int height) {
  // An unchanged size keeps the pixels already drawn, so no full redraw follows.
  if (width == width_ && height == height_ && !pixels_.empty()) return;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
  scaler_.set_layout({0, 0, width, height});
  resized_ = true;
}

std::span<const PictureLayout> ScaledRgbaPicture::update(Screen& screen, bool everything) {
  everything = everything || resized_;
  resized_ = false;
  written_.clear();
  PresentAreas areas;
  if (everything) {
    areas.areas[0] = whole_picture_area;
    areas.count = 1;
  } else {
    areas = areas_to_present(screen);
  }
  screen.mark_shown();
  if (pixels_.empty()) return {};
  const PixelTarget target{
      pixels_.data(), width_, height_,
      static_cast<ptrdiff_t>(width_) * static_cast<ptrdiff_t>(sizeof(uint32_t))};
  const PictureScaler::Colours colours = rgba_colours(screen.palette);
  for (const PixelArea& area : areas) {
    const PictureLayout written = scaler_.draw(screen.pixels, colours, area, target);
    if (!written.empty()) written_.push_back(written);
  }
  // The result views written_, so it holds only until the next update clears that list.
  return written_;
}

}  // namespace vorella
