#include "device/sdl/surface_presenter.h"

#include <algorithm>
#include <cstring>

namespace vorella {

namespace {

uint8_t widened(uint8_t level) {
  return static_cast<uint8_t>((level << 2) | (level >> 4));
}

}  // namespace

PixelArea SurfacePresenter::area_to_show(const Screen& screen, bool everything) const {
  if (everything) return {0, 0, screen_width - 1, screen_height - 1};
  PixelArea area = screen.changed_area;
  if (screen.changed_slots == 0) return area;
  // A recoloured slot shows wherever its pixels are: take the rows that hold any.
  std::array<bool, 16> recoloured{};
  for (size_t slot = 0; slot < 16; ++slot) recoloured[slot] = (screen.changed_slots >> slot) & 1;
  int top = screen_height;
  int bottom = -1;
  for (int y = 0; y < screen_height; ++y) {
    const ColourIndex* row = screen.pixels.data() + static_cast<ptrdiff_t>(y) * screen_width;
    for (int x = 0; x < screen_width; ++x) {
      if (recoloured[row[x]]) {
        top = std::min(top, y);
        bottom = y;
        break;
      }
    }
  }
  if (bottom < 0) return area;
  if (area.empty())
    return {0, static_cast<int16_t>(top), screen_width - 1, static_cast<int16_t>(bottom)};
  return {0, static_cast<int16_t>(std::min<int>(area.top, top)), screen_width - 1,
          static_cast<int16_t>(std::max<int>(area.bottom, bottom))};
}

void SurfacePresenter::draw_fast(SDL_Surface* surface, const Screen& screen,
                                 const PixelArea& area) {
  const int width = area.right - area.left + 1;
  const size_t scaled_bytes = static_cast<size_t>(width * scale_) * sizeof(uint32_t);
  for (int y = area.top; y <= area.bottom; ++y) {
    auto* first_row = reinterpret_cast<uint8_t*>(surface->pixels) +
                      static_cast<ptrdiff_t>(offset_y_ + y * scale_) * surface->pitch;
    auto* out = reinterpret_cast<uint32_t*>(first_row) + offset_x_ + area.left * scale_;
    const ColourIndex* in =
        screen.pixels.data() + static_cast<ptrdiff_t>(y) * screen_width + area.left;
    uint32_t* next = out;
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = colours_[in[x]];
      for (int k = 0; k < scale_; ++k) *next++ = colour;
    }
    for (int k = 1; k < scale_; ++k)
      std::memcpy(first_row + static_cast<ptrdiff_t>(k) * surface->pitch +
                      static_cast<ptrdiff_t>(offset_x_ + area.left * scale_) * 4,
                  out, scaled_bytes);
  }
}

void SurfacePresenter::draw_through_staging(SDL_Surface* surface, const Screen& screen,
                                            const PixelArea& area) {
  if (staging_ == nullptr || staging_->format->format != surface->format->format) {
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, screen_width, screen_height, 32,
                                              SDL_PIXELFORMAT_ARGB8888);
    if (staging_ == nullptr) return;
  }
  std::array<uint32_t, 16> staging_colours{};
  for (size_t slot = 0; slot < 16; ++slot) {
    const PaletteEntry& entry = screen.palette[slot];
    staging_colours[slot] =
        SDL_MapRGB(staging_->format, widened(entry.red), widened(entry.green), widened(entry.blue));
  }
  for (int y = area.top; y <= area.bottom; ++y) {
    auto* out =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(staging_->pixels) + y * staging_->pitch);
    for (int x = area.left; x <= area.right; ++x) out[x] = staging_colours[screen.at(x, y)];
  }
  SDL_Rect source{area.left, area.top, area.right - area.left + 1, area.bottom - area.top + 1};
  SDL_Rect target{offset_x_ + area.left * scale_, offset_y_ + area.top * scale_, source.w * scale_,
                  source.h * scale_};
  SDL_BlitScaled(staging_, &source, surface, &target);
}

bool SurfacePresenter::present(SDL_Window* window, Screen& screen, bool everything) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return false;
  scale_ = std::max(1, std::min(surface->w / screen_width, surface->h / screen_height));
  offset_x_ = (surface->w - screen_width * scale_) / 2;
  offset_y_ = (surface->h - screen_height * scale_) / 2;
  const PixelArea area = area_to_show(screen, everything);
  if (area.empty()) {
    screen.mark_shown();
    return true;
  }
  for (size_t slot = 0; slot < 16; ++slot) {
    const PaletteEntry& entry = screen.palette[slot];
    colours_[slot] =
        SDL_MapRGB(surface->format, widened(entry.red), widened(entry.green), widened(entry.blue));
  }
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (everything) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  const bool fits = offset_x_ >= 0 && offset_y_ >= 0;
  if (surface->format->BytesPerPixel == 4 && fits)
    draw_fast(surface, screen, area);
  else
    draw_through_staging(surface, screen, area);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (everything) {
    SDL_UpdateWindowSurface(window);
  } else {
    SDL_Rect shown{offset_x_ + area.left * scale_, offset_y_ + area.top * scale_,
                   (area.right - area.left + 1) * scale_, (area.bottom - area.top + 1) * scale_};
    SDL_UpdateWindowSurfaceRects(window, &shown, 1);
  }
  screen.mark_shown();
  return true;
}

}  // namespace vorella
