#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "device/picture/picture_layout.h"
#include "machine/screen.h"

namespace vorella {

// A caller's buffer of 32-bit pixels: width x height, rows pitch_bytes apart. It holds the
// surface's pixels from (x, y) on: a band of a larger surface can be drawn on its own.
struct PixelTarget {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t pitch_bytes = 0;
  int x = 0;
  int y = 0;
};

// Target rows [first, end): a band of the target that one draw may be kept to.
struct TargetRows {
  int first = 0;
  int end = std::numeric_limits<int>::max();
};

// Scales the 640 x 480 picture into its rectangle on a target. Upwards it is sharp: each
// picture pixel is a block of whole target pixels, and only a target row or column that a
// block's edge splits is blended from its two neighbours by the share each covers, so a
// one-pixel outline is equally wide wherever it lies. Downwards each target pixel is the
// average of the picture area it covers. A colour is four 8-bit channels in any order: each
// byte is blended alike, so one colour stays exactly itself.
class PictureScaler {
 public:
  using Colours = std::array<uint32_t, 16>;
  using Pixels = std::span<const ColourIndex, screen_width * screen_height>;

  // The picture's rectangle on the target; the weights are worked out again only when it
  // changes. Allocates, so it is called when the surface changes, not per frame.
  void set_layout(const PictureLayout& layout);
  const PictureLayout& layout() const { return layout_; }

  // The target pixels (in surface coordinates) that depend on an area of the picture.
  PictureLayout target_area(const PixelArea& source) const;

  // Writes the target pixels that depend on the source area, within the rows given, and
  // returns their rectangle. Nothing outside the layout, the rows or the target is written.
  PictureLayout draw(Pixels pixels, const Colours& colours, const PixelArea& source,
                     const PixelTarget& target, TargetRows within = {});

 private:
  // How one axis maps: for each target index the source pixels it covers and their shares.
  struct Axis {
    int source_length = 0;
    int target_length = 0;
    bool upwards = true;                // no target pixel covers more than two source pixels
    std::vector<int> first_source;      // per target index
    std::vector<int> source_count;      // per target index: 1 (pure) or more
    std::vector<int> weight_start;      // per target index, into weights
    std::vector<uint32_t> weights;      // overlaps; those of one target index sum to source_length
    std::vector<uint16_t> first_share;  // per target index: the first source's share of 256
    std::vector<int> first_target;      // per source index
    std::vector<int> last_target;       // per source index
    // Upwards, per source index: its run of unblended target pixels and which of the
    // distinct split shares the split one after them has (0: no split one; k: split_shares[k - 1]).
    struct Run {
      int32_t first = 0;
      uint16_t pure = 0;
      uint16_t split = 0;
    };
    std::vector<Run> runs;
    std::vector<uint16_t> split_shares;
    void build(int source_length, int target_length);
  };

  struct Span {
    int first = 0;
    int end = 0;  // one past the last
  };

  void draw_upwards(Pixels pixels, const Colours& colours, Span columns, Span rows,
                    const PixelTarget& target);
  void draw_averaged(Pixels pixels, const Colours& colours, Span columns, Span rows,
                     const PixelTarget& target);
  // The scaled columns of one picture row, from a two-row cache.
  const uint32_t* scaled_row(Pixels pixels, const Colours& colours, Span columns, int row,
                             int keep_row);

  PictureLayout layout_;
  Axis across_;
  Axis down_;
  // Every blend of two colours that a split column can need: per split share, 16 x 16.
  void prepare_split_colours(const Colours& colours);
  std::vector<uint32_t> split_colours_;
  Colours split_colours_of_{};
  bool split_colours_ready_ = false;
  std::array<std::vector<uint32_t>, 2> row_cache_;
  std::array<int, 2> cached_row_{-1, -1};
  size_t last_cached_slot_ = 0;
  std::vector<uint32_t> row_sums_;     // per target column, four channels
  std::vector<uint32_t> column_sums_;  // per target column, four channels
};

}  // namespace vorella
