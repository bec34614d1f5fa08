#include "device/picture/scaled_rgba_picture.h"

#include "device/picture/present_area.h"
#include "device/picture/rgba_picture.h"

namespace vorella {

void ScaledRgbaPicture::resize(int width, int height) {
  if (width == width_ && height == height_ && !pixels_.empty()) return;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
  scaler_.set_layout({0, 0, width, height});
  resized_ = true;
}

PictureLayout ScaledRgbaPicture::update(Screen& screen, bool everything) {
  everything = everything || resized_;
  resized_ = false;
  const PixelArea area =
      everything ? PixelArea{0, 0, screen_width - 1, screen_height - 1} : area_to_present(screen);
  screen.mark_shown();
  if (area.empty() || pixels_.empty()) return {};
  const PixelTarget target{
      pixels_.data(), width_, height_,
      static_cast<ptrdiff_t>(width_) * static_cast<ptrdiff_t>(sizeof(uint32_t))};
  return scaler_.draw(screen.pixels, rgba_colours(screen.palette), area, target);
}

}  // namespace vorella
