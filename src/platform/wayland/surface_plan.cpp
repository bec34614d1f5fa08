#include "platform/wayland/surface_plan.h"

#include <algorithm>
#include <cstdint>

namespace vorella {

namespace {

// length x scale / 120, halves away from zero, as the compositor rounds a toplevel's size.
int scaled(int length, int32_t in_120ths) {
  const int64_t product = int64_t{length} * in_120ths;
  return static_cast<int>((product + SurfaceScale::unit / 2) / SurfaceScale::unit);
}

int unscaled(int pixels, int32_t in_120ths) {
  const int64_t product = int64_t{pixels} * SurfaceScale::unit;
  return static_cast<int>((product + in_120ths / 2) / in_120ths);
}

}  // namespace

SurfacePlan plan_surface(int area_width, int area_height, SurfaceScale scale, ScaleMode mode) {
  area_width = std::max(area_width, 1);
  area_height = std::max(area_height, 1);
  const int32_t in_120ths = std::max(scale.in_120ths, int32_t{1});
  SurfacePlan plan;
  if (scale.fractional) {
    // The picture laid out on the output's pixels; the surface is what those come to in its
    // units, and the buffer that surface at the scale, as the compositor will show it.
    const PictureLayout picture =
        layout_picture(scaled(area_width, in_120ths), scaled(area_height, in_120ths), mode);
    plan.surface_width = std::max(unscaled(picture.width, in_120ths), 1);
    plan.surface_height = std::max(unscaled(picture.height, in_120ths), 1);
    plan.buffer_width = std::max(scaled(plan.surface_width, in_120ths), 1);
    plan.buffer_height = std::max(scaled(plan.surface_height, in_120ths), 1);
    return plan;
  }
  // A whole scale needs buffer sizes that are multiples of it.
  const int factor = std::max(static_cast<int>(in_120ths / SurfaceScale::unit), 1);
  const PictureLayout picture = layout_picture(area_width * factor, area_height * factor, mode);
  plan.surface_width = std::max(picture.width / factor, 1);
  plan.surface_height = std::max(picture.height / factor, 1);
  plan.buffer_width = plan.surface_width * factor;
  plan.buffer_height = plan.surface_height * factor;
  return plan;
}

int32_t whole_scale(int32_t largest_entered, int32_t expected) {
  if (largest_entered >= 1) return largest_entered;
  return std::max(expected, int32_t{1});
}

}  // namespace vorella
