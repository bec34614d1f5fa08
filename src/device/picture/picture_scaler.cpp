#include "device/picture/picture_scaler.h"

#include <algorithm>
#include <cstring>

namespace vorella {

namespace {

constexpr uint32_t whole_share = 256;
constexpr int row_slack = 4;  // pixels at the end of a cached row, for runs written four at once

// share_a / 256 of a and the rest of b, each byte on its own, rounded. Two bytes are worked
// at once in 16-bit lanes: 255 * 256 + 128 still fits a lane.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t share_a) {
  const uint32_t share_b = whole_share - share_a;
  const uint32_t even =
      (((a & 0x00FF00FFu) * share_a + (b & 0x00FF00FFu) * share_b + 0x00800080u) >> 8) &
      0x00FF00FFu;
  const uint32_t odd =
      (((a >> 8) & 0x00FF00FFu) * share_a + ((b >> 8) & 0x00FF00FFu) * share_b + 0x00800080u) &
      0xFF00FF00u;
  return even | odd;
}

// The same blend byte by byte over whole rows, in a form the compiler turns into 16-bit
// vector arithmetic.
// Where both rows agree (most of a picture's background) they are copied instead.
void blend_bytes(const uint8_t* upper, const uint8_t* lower, uint16_t a, uint16_t b, uint8_t* out,
                 size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    out[i] = static_cast<uint8_t>(static_cast<uint16_t>(upper[i] * a + lower[i] * b + 128u) >> 8);
}

void blend_rows(const uint8_t* upper, const uint8_t* lower, uint32_t share_upper, uint8_t* out,
                size_t bytes) {
  const auto a = static_cast<uint16_t>(share_upper);
  const auto b = static_cast<uint16_t>(whole_share - share_upper);
  constexpr size_t chunk = 64;
  size_t i = 0;
  for (; i + chunk <= bytes; i += chunk) {
    if (std::memcmp(upper + i, lower + i, chunk) == 0)
      std::memcpy(out + i, upper + i, chunk);
    else
      blend_bytes(upper + i, lower + i, a, b, out + i, chunk);
  }
  blend_bytes(upper + i, lower + i, a, b, out + i, bytes - i);
}

// Where surface pixel (x, y) of the target lies.
inline uint32_t* target_pixel(const PixelTarget& target, int x, int y) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target.pixels) +
                                     static_cast<ptrdiff_t>(y - target.y) * target.pitch_bytes) +
         (x - target.x);
}

}  // namespace

// In units of 1 / target_length of a source pixel, source pixel i covers [i T, (i + 1) T) and
// target pixel j covers [j S, (j + 1) S): whole numbers throughout.
void PictureScaler::Axis::build(int source, int target) {
  source_length = source;
  target_length = target;
  upwards = target >= source;
  first_source.assign(static_cast<size_t>(target), 0);
  source_count.assign(static_cast<size_t>(target), 0);
  weight_start.assign(static_cast<size_t>(target), 0);
  first_share.assign(static_cast<size_t>(target), 0);
  weights.clear();
  const int64_t s = source;
  const int64_t t = target;
  for (int64_t j = 0; j < t; ++j) {
    const int64_t start = j * s;
    const int64_t end = (j + 1) * s;
    const auto first = static_cast<int>(start / t);
    const auto last = static_cast<int>((end - 1) / t);
    const auto index = static_cast<size_t>(j);
    first_source[index] = first;
    source_count[index] = last - first + 1;
    weight_start[index] = static_cast<int>(weights.size());
    for (int64_t i = first; i <= last; ++i)
      weights.push_back(static_cast<uint32_t>(std::min(end, (i + 1) * t) - std::max(start, i * t)));
    const uint32_t first_overlap = weights[static_cast<size_t>(weight_start[index])];
    // A split pixel keeps a little of both sides, even where a share rounds to nothing.
    first_share[index] = static_cast<uint16_t>(
        last == first ? whole_share
                      : std::clamp<uint32_t>((first_overlap * whole_share + source / 2) / source, 1,
                                             whole_share - 1));
  }
  runs.assign(upwards ? static_cast<size_t>(source) : 0, Run{});
  split_shares.clear();
  for (size_t j = 0; upwards && j < static_cast<size_t>(target); ++j) {
    Run& run = runs[static_cast<size_t>(first_source[j])];
    if (run.pure == 0 && run.split == 0) run.first = static_cast<int32_t>(j);
    if (source_count[j] == 1) {
      ++run.pure;
      continue;
    }
    auto known = std::find(split_shares.begin(), split_shares.end(), first_share[j]);
    if (known == split_shares.end()) known = split_shares.insert(known, first_share[j]);
    run.split = static_cast<uint16_t>(known - split_shares.begin() + 1);
  }
  first_target.assign(static_cast<size_t>(source), 0);
  last_target.assign(static_cast<size_t>(source), 0);
  for (int64_t i = 0; i < s; ++i) {
    first_target[static_cast<size_t>(i)] = static_cast<int>(i * t / s);
    last_target[static_cast<size_t>(i)] =
        static_cast<int>(std::min(t - 1, ((i + 1) * t + s - 1) / s - 1));
  }
}

void PictureScaler::set_layout(const PictureLayout& layout) {
  if (layout == layout_ && !across_.first_target.empty()) return;
  layout_ = layout;
  if (layout.empty()) return;
  across_.build(screen_width, layout.width);
  down_.build(screen_height, layout.height);
  for (auto& row : row_cache_) row.assign(static_cast<size_t>(layout.width + row_slack), 0);
  split_colours_.assign(across_.split_shares.size() * 256, 0);
  split_colours_ready_ = false;
  const bool averaged = !across_.upwards || !down_.upwards;
  row_sums_.assign(averaged ? static_cast<size_t>(layout.width) * 4 : 0, 0);
  column_sums_.assign(averaged ? static_cast<size_t>(layout.width) * 4 : 0, 0);
}

PictureLayout PictureScaler::target_area(const PixelArea& source) const {
  if (layout_.empty() || across_.first_target.empty()) return {};
  const int left = std::max<int>(source.left, 0);
  const int top = std::max<int>(source.top, 0);
  const int right = std::min<int>(source.right, screen_width - 1);
  const int bottom = std::min<int>(source.bottom, screen_height - 1);
  if (right < left || bottom < top) return {};
  const int x = across_.first_target[static_cast<size_t>(left)];
  const int y = down_.first_target[static_cast<size_t>(top)];
  return {layout_.x + x, layout_.y + y, across_.last_target[static_cast<size_t>(right)] + 1 - x,
          down_.last_target[static_cast<size_t>(bottom)] + 1 - y};
}

PictureLayout PictureScaler::draw(Pixels pixels, const Colours& colours, const PixelArea& source,
                                  const PixelTarget& target, TargetRows within) {
  const PictureLayout area = target_area(source);
  if (area.empty() || target.pixels == nullptr) return {};
  // In layout coordinates, clipped to the target and the rows asked for.
  const Span columns{std::max(area.x, target.x) - layout_.x,
                     std::min(area.x + area.width, target.x + target.width) - layout_.x};
  const Span rows{
      std::max({area.y, within.first, target.y}) - layout_.y,
      std::min({area.y + area.height, within.end, target.y + target.height}) - layout_.y};
  if (columns.end <= columns.first || rows.end <= rows.first) return {};
  if (across_.upwards && down_.upwards)
    draw_upwards(pixels, colours, columns, rows, target);
  else
    draw_averaged(pixels, colours, columns, rows, target);
  return {layout_.x + columns.first, layout_.y + rows.first, columns.end - columns.first,
          rows.end - rows.first};
}

void PictureScaler::prepare_split_colours(const Colours& colours) {
  if (split_colours_ready_ && colours == split_colours_of_) return;
  uint32_t* out = split_colours_.data();
  for (const uint16_t share : across_.split_shares)
    for (const uint32_t left : colours)
      for (const uint32_t right : colours) *out++ = blend(left, right, share);
  split_colours_of_ = colours;
  split_colours_ready_ = true;
}

const uint32_t* PictureScaler::scaled_row(Pixels pixels, const Colours& colours, Span columns,
                                          int row, int keep_row) {
  for (size_t slot = 0; slot < 2; ++slot)
    if (cached_row_[slot] == row) return row_cache_[slot].data() + columns.first;
  // The slot that keep_row is not in, and else the one not drawn last, so that the other
  // holds the row before: the one most likely to be like this one.
  size_t slot = 1 - last_cached_slot_;
  if (keep_row >= 0 && cached_row_[slot] == keep_row) slot = last_cached_slot_;
  const int other_row = cached_row_[1 - slot];
  cached_row_[slot] = row;
  last_cached_slot_ = slot;
  uint32_t* out = row_cache_[slot].data();
  const ColourIndex* in = pixels.data() + static_cast<ptrdiff_t>(row) * screen_width;
  const int first = across_.first_source[static_cast<size_t>(columns.first)];
  const int last = across_.first_source[static_cast<size_t>(columns.end - 1)];
  // A row like the one cached beside it (a picture's rows often repeat: background, bands)
  // is that row's copy. Its split pixels read one source pixel past the last.
  const int compared_end = std::min(last + 2, screen_width);
  if (other_row >= 0 &&
      std::memcmp(in + first,
                  pixels.data() + static_cast<ptrdiff_t>(other_row) * screen_width + first,
                  static_cast<size_t>(compared_end - first)) == 0) {
    std::memcpy(out + columns.first, row_cache_[1 - slot].data() + columns.first,
                static_cast<size_t>(columns.end - columns.first) * sizeof(uint32_t));
    return out + columns.first;
  }
  // Each source pixel writes the target pixels it starts (in target columns, so the first and
  // last may lie just outside the area): one colour lookup for its whole run.
  const Axis::Run* runs = across_.runs.data();
  const uint32_t* split = split_colours_.data();
  for (int s = first; s <= last;) {
    // A run of source pixels of one index (most of a picture is background, and outlines
    // are runs too): one fill for all the target pixels they start, only the split one after
    // the run blended.
    const ColourIndex index = in[s];
    const uint64_t eight_of_them = index * 0x0101010101010101u;
    int run_end = s + 1;
    for (uint64_t eight = 0; run_end + 8 <= last + 1; run_end += 8) {
      std::memcpy(&eight, in + run_end, sizeof eight);
      if (eight != eight_of_them) break;
    }
    while (run_end <= last && in[run_end] == index) ++run_end;
    const Axis::Run& final = runs[run_end - 1];
    uint32_t* const first_pixel = out + runs[s].first;
    uint32_t* const end_pixel = out + final.first + final.pure;
    const uint32_t colour = colours[index];
    if (end_pixel - first_pixel <= row_slack) {
      // Up to four at once: the next run overwrites the surplus, and the row has room for it
      // at the end.
      for (int k = 0; k < row_slack; ++k) first_pixel[k] = colour;
    } else {
      std::fill(first_pixel, end_pixel, colour);
    }
    if (final.split != 0)
      *end_pixel = split[(static_cast<size_t>(final.split - 1) << 8) | (index << 4) | in[run_end]];
    s = run_end;
  }
  return out + columns.first;
}

void PictureScaler::draw_upwards(Pixels pixels, const Colours& colours, Span columns, Span rows,
                                 const PixelTarget& target) {
  cached_row_ = {-1, -1};
  last_cached_slot_ = 0;
  prepare_split_colours(colours);
  const auto width = static_cast<size_t>(columns.end - columns.first);
  for (int j = rows.first; j < rows.end; ++j) {
    uint32_t* out = target_pixel(target, layout_.x + columns.first, layout_.y + j);
    const auto index = static_cast<size_t>(j);
    const int row = down_.first_source[index];
    const uint32_t share = down_.first_share[index];
    if (share == whole_share) {
      std::memcpy(out, scaled_row(pixels, colours, columns, row, -1), width * sizeof(uint32_t));
      continue;
    }
    const uint32_t* upper = scaled_row(pixels, colours, columns, row, row + 1);
    const uint32_t* lower = scaled_row(pixels, colours, columns, row + 1, row);
    blend_rows(reinterpret_cast<const uint8_t*>(upper), reinterpret_cast<const uint8_t*>(lower),
               share, reinterpret_cast<uint8_t*>(out), width * sizeof(uint32_t));
  }
}

void PictureScaler::draw_averaged(Pixels pixels, const Colours& colours, Span columns, Span rows,
                                  const PixelTarget& target) {
  // Overlaps of one target pixel sum to 640 across and 480 down: the sums stay below
  // 255 * 640 * 480, well inside 32 bits.
  constexpr uint32_t whole_area = static_cast<uint32_t>(screen_width) * screen_height;
  const auto width = static_cast<size_t>(columns.end - columns.first);
  for (int j = rows.first; j < rows.end; ++j) {
    const auto row_index = static_cast<size_t>(j);
    std::fill_n(column_sums_.begin(), width * 4, 0u);
    for (int k = 0; k < down_.source_count[row_index]; ++k) {
      const int row = down_.first_source[row_index] + k;
      const uint32_t row_weight =
          down_.weights[static_cast<size_t>(down_.weight_start[row_index] + k)];
      const ColourIndex* in = pixels.data() + static_cast<ptrdiff_t>(row) * screen_width;
      std::fill_n(row_sums_.begin(), width * 4, 0u);
      for (size_t x = 0; x < width; ++x) {
        const auto column = static_cast<size_t>(columns.first) + x;
        const uint32_t* weight = across_.weights.data() + across_.weight_start[column];
        const ColourIndex* source = in + across_.first_source[column];
        uint32_t* sums = row_sums_.data() + x * 4;
        for (int i = 0; i < across_.source_count[column]; ++i) {
          const uint32_t colour = colours[source[i]];
          for (int channel = 0; channel < 4; ++channel)
            sums[channel] += weight[i] * ((colour >> (8 * channel)) & 0xFFu);
        }
      }
      for (size_t n = 0; n < width * 4; ++n) column_sums_[n] += row_weight * row_sums_[n];
    }
    uint32_t* out = target_pixel(target, layout_.x + columns.first, layout_.y + j);
    for (size_t x = 0; x < width; ++x) {
      uint32_t colour = 0;
      for (int channel = 0; channel < 4; ++channel)
        colour |=
            ((column_sums_[x * 4 + static_cast<size_t>(channel)] + whole_area / 2) / whole_area)
            << (8 * channel);
      out[x] = colour;
    }
  }
}

}  // namespace vorella
