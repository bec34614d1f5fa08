#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "device/picture/picture_layout.h"
#include "device/picture/picture_scaler.h"
#include "machine/screen.h"

namespace vorella {

// The picture as a canvas of any size in device pixels takes it: RGBA bytes, scaled by the
// desktop's sharp scaler to fill the whole canvas, so the page draws the same pixels as the
// desktop's window for the same picture and size.
class ScaledRgbaPicture {
 public:
  // A new canvas size: everything is drawn again at the next update.
  void resize(int width, int height);

  // Scales what changed since the screen was last shown (everything when asked or after a
  // resize) and returns the canvas areas written, which may overlap; the screen counts as
  // shown afterwards. A new colour is scaled again only in the tiles that hold it.
  std::span<const PictureLayout> update(Screen& screen, bool everything);

  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(pixels_.data()); }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  PictureScaler scaler_;
  std::vector<uint32_t> pixels_;
  std::vector<PictureLayout> written_;
  int width_ = 0;
  int height_ = 0;
  bool resized_ = true;
};

}  // namespace vorella
