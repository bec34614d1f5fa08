#include "show/star_outline.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vorella {

namespace {

// Each arc's circle is centred on a corner of the outline's square, its quarter facing the
// outline's centre.
struct OutlineArc {
  int corner_dx;  // the circle's centre, in radii from the outline's centre
  int corner_dy;
  float start;
  float end;
};

constexpr std::array<OutlineArc, 4> outline_arcs = {{
    {-1, 1, 0.0f, 1.5707f},
    {1, 1, 1.5707f, 3.1416f},
    {1, -1, 3.1416f, 4.7123f},
    {-1, -1, 4.7123f, 6.283f},
}};

// Stars are at most this size; larger outlines take the arcs.
constexpr int16_t largest_patterned_radius = 140;

// The pixels of every outline up to the largest star, taken once from the arcs themselves:
// one outline is drawn in one colour, so what its arcs set is a set of pixels.
class OutlinePatterns {
 public:
  OutlinePatterns() {
    std::vector<PixelOffset> arc_pixels;
    std::array<size_t, largest_patterned_radius + 2> starts{};
    for (int t = 0; t <= largest_patterned_radius; ++t) {
      arc_pixels.clear();
      for (const OutlineArc& arc : outline_arcs) {
        const size_t first = arc_pixels.size();
        arc_offsets(static_cast<float>(t), arc.start, arc.end, arc_pixels);
        for (size_t i = first; i < arc_pixels.size(); ++i) {
          arc_pixels[i].dx += arc.corner_dx * t;
          arc_pixels[i].dy += arc.corner_dy * t;
        }
      }
      PixelArea& box = boxes_[static_cast<size_t>(t)];
      box = {0, 0, 0, 0};
      starts[static_cast<size_t>(t)] = offsets_.size();
      for (const PixelOffset& pixel : arc_pixels) {
        box.left = static_cast<int16_t>(std::min(pixel.dx, static_cast<int>(box.left)));
        box.top = static_cast<int16_t>(std::min(pixel.dy, static_cast<int>(box.top)));
        box.right = static_cast<int16_t>(std::max(pixel.dx, static_cast<int>(box.right)));
        box.bottom = static_cast<int16_t>(std::max(pixel.dy, static_cast<int>(box.bottom)));
        offsets_.push_back(pixel.dy * screen_width + pixel.dx);
      }
      // In memory order, each pixel once.
      const auto first = offsets_.begin() + static_cast<std::ptrdiff_t>(starts[t]);
      std::sort(first, offsets_.end());
      offsets_.erase(std::unique(first, offsets_.end()), offsets_.end());
    }
    starts.back() = offsets_.size();
    for (size_t t = 0; t < patterns_.size(); ++t)
      patterns_[t] = {
          std::span<const int32_t>(offsets_).subspan(starts[t], starts[t + 1] - starts[t]),
          boxes_[t]};
  }

  const PixelPattern& of(int16_t radius) const { return patterns_[static_cast<size_t>(radius)]; }

 private:
  std::vector<int32_t> offsets_;
  std::array<PixelArea, largest_patterned_radius + 1> boxes_{};
  std::array<PixelPattern, largest_patterned_radius + 1> patterns_{};
};

const OutlinePatterns& outline_patterns() {
  static const OutlinePatterns patterns;
  return patterns;
}

}  // namespace

void draw_star_outline_by_arcs(Screen& screen, int16_t cx, int16_t cy, int16_t colour, int16_t t) {
  const auto radius = static_cast<float>(t);
  for (const OutlineArc& arc : outline_arcs)
    draw_arc(screen, static_cast<int16_t>(cx + arc.corner_dx * t),
             static_cast<int16_t>(cy + arc.corner_dy * t), radius, arc.start, arc.end, colour);
}

void draw_star_outline(Screen& screen, int16_t cx, int16_t cy, int16_t colour, int16_t t) {
  if (t >= 0 && t <= largest_patterned_radius && colour >= 0 && colour <= 15) {
    const PixelPattern& pattern = outline_patterns().of(t);
    if (pattern.fits_at(cx, cy)) {
      draw_pixel_pattern(screen, cx, cy, pattern, static_cast<ColourIndex>(colour));
      return;
    }
  }
  draw_star_outline_by_arcs(screen, cx, cy, colour, t);
}

}  // namespace vorella
