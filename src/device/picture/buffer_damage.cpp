/*
 * Works out redraw areas for two alternating buffers; drawn must follow to_draw with the same
 * index and changes.
 */
#include "device/picture/buffer_damage.h"

namespace vorella {

TwoBufferDamage::Drawing TwoBufferDamage::to_draw(size_t index, const PixelArea& changed) const {
  const Buffer& buffer = buffers_[index];
  if (buffer.blank) return {whole_picture_area, true};
  return {united(changed, buffer.stale), false};
}

void TwoBufferDamage::drawn(size_t index, const PixelArea& changed) {
  Buffer& other = buffers_[1 - index];
  // Comes before the reset below, which clears the blank flag read here.
  other.stale = united(other.stale, buffers_[index].blank ? whole_picture_area : changed);
  buffers_[index] = Buffer{false, PixelArea{}};
}

}  // namespace vorella
