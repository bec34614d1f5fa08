/*
 * Draws three levels from 0 to 63, packs them into one real and sets the slot to its rounded
 * value.
 */
#include "show/twinkle.h"

#include "device/random_numbers.h"
#include "state/background_value.h"

namespace vorella {

void twinkle_slot(Device& device, ShowState& state, int16_t slot) {
  const auto red = static_cast<int16_t>(random_fraction(device) * 64.0);
  const auto green = static_cast<int16_t>(random_fraction(device) * 64.0);
  const auto blue = static_cast<int16_t>(random_fraction(device) * 64.0);
  const float value = background_value_of({red, green, blue});
  if (slot != 0) set_palette_slot(device.screen, slot, palette_value_of(value));
  // Slot 1's colour is also kept, as the real before rounding.
  if (slot == 1) state.slot_one_value = value;
}

}  // namespace vorella
