#pragma once

#include <array>
#include <string_view>

namespace vorella {

// How the 640 x 480 picture is scaled onto a surface: fill the largest 4:3 area (sharp
// scaling, area averaging below 640 x 480), or whole multiples only where one fits.
enum class ScaleMode { fill, whole };

// Where the picture lies on a surface: its rectangle in surface pixels. The picture is scaled
// by width / 640 across and height / 480 down; the rest of the surface is black.
struct PictureLayout {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PictureLayout&) const = default;
};

// The picture's rectangle on a surface of the given size: inside it, centred, 4:3 to within a
// pixel of rounding, at least 1 x 1 on any surface of at least 1 x 1; empty on an empty one.
PictureLayout layout_picture(int surface_width, int surface_height, ScaleMode mode);

// The parts of a surface around the picture's rectangle, which stay black: up to four, none of
// them empty, together the whole surface outside the picture.
struct PictureBars {
  std::array<PictureLayout, 4> bars{};
  int count = 0;
};
PictureBars bars_beside(const PictureLayout& picture, int surface_width, int surface_height);

// VORELLA_SCALE's value: "whole" keeps whole multiples, anything else (or nothing) fills.
ScaleMode scale_mode_from(const char* setting);

}  // namespace vorella
