#pragma once

#include <cstdint>

#include "device/picture/picture_layout.h"

namespace vorella {

// How the output's pixels relate to the surface's own units: a fractional scale in 120ths
// (wp_fractional_scale_v1, drawn through wp_viewporter) or a whole one (wl_surface's buffer
// scale).
struct SurfaceScale {
  static constexpr int32_t unit = 120;
  int32_t in_120ths = unit;
  bool fractional = false;
  bool operator==(const SurfaceScale&) const = default;
};

// The surface that shows the picture on a full-screen area: only the picture's own rectangle,
// since the compositor centres a smaller full-screen surface on black. Sizes in the surface's
// units (what the viewport or the buffer scale makes of the buffer) and in buffer pixels,
// which are the output's own.
struct SurfacePlan {
  int surface_width = 0;
  int surface_height = 0;
  int buffer_width = 0;
  int buffer_height = 0;
  bool operator==(const SurfacePlan&) const = default;
};

// The plan for a full-screen area of the configured size (in surface units) at that scale;
// every size at least 1.
SurfacePlan plan_surface(int area_width, int area_height, SurfaceScale scale, ScaleMode mode);

// The whole scale to draw at without a fractional one: the largest of the outputs the surface
// is on, else the one it is expected on; never below 1.
int32_t whole_scale(int32_t largest_entered, int32_t expected);

}  // namespace vorella
