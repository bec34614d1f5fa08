#include "platform/sdl/surface_presenter.h"

#include <array>

#include "device/picture/present_area.h"

namespace vorella {

namespace {

uint8_t widened(uint8_t level) {
  return static_cast<uint8_t>((level << 2) | (level >> 4));
}

PixelTarget target_of(SDL_Surface* surface) {
  return {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch};
}

// The parts of the surface around the picture's rectangle, which the picture covers itself.
int bars_beside_picture(const SDL_Surface* surface, const PictureLayout& picture,
                        std::array<SDL_Rect, 4>& bars) {
  const int right = picture.x + picture.width;
  const int bottom = picture.y + picture.height;
  const std::array<SDL_Rect, 4> all{{{0, 0, surface->w, picture.y},
                                     {0, bottom, surface->w, surface->h - bottom},
                                     {0, picture.y, picture.x, picture.height},
                                     {right, picture.y, surface->w - right, picture.height}}};
  int count = 0;
  for (const SDL_Rect& bar : all)
    if (bar.w > 0 && bar.h > 0) bars[static_cast<size_t>(count++)] = bar;
  return count;
}

void fill_beside_picture(SDL_Surface* surface, const PictureLayout& picture) {
  std::array<SDL_Rect, 4> bars{};
  const int count = bars_beside_picture(surface, picture, bars);
  if (count > 0) SDL_FillRects(surface, bars.data(), count, SDL_MapRGB(surface->format, 0, 0, 0));
}

// Bands of about this many rows: fewer would leave little to send while the next is
// scaled, more would wait on the X server more often than it saves.
constexpr int rows_per_band = 160;

}  // namespace

SurfacePresenter::~SurfacePresenter() {
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
}

SDL_Surface* SurfacePresenter::staging_for(const SDL_Surface* surface) {
  if (staging_ != nullptr && staging_->w == surface->w && staging_->h == surface->h)
    return staging_;
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  staging_ =
      SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
  return staging_;
}

bool SurfacePresenter::present(SDL_Window* window, Screen& screen, bool everything) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return false;
  // A new or resized surface holds nothing yet: the layout is made for it and all is drawn.
  if (surface != shown_surface_ || surface->w != shown_width_ || surface->h != shown_height_)
    everything = true;
  scaler_.set_layout(layout_picture(surface->w, surface->h, mode_));
  const PixelArea area =
      everything ? PixelArea{0, 0, screen_width - 1, screen_height - 1} : area_to_present(screen);
  if (area.empty()) {
    screen.mark_shown();
    return true;
  }
  SDL_Surface* drawn = surface->format->BytesPerPixel == 4 ? surface : staging_for(surface);
  if (drawn == nullptr) return false;
  PictureScaler::Colours colours{};
  for (size_t slot = 0; slot < 16; ++slot) {
    const PaletteEntry& entry = screen.palette[slot];
    colours[slot] =
        SDL_MapRGB(drawn->format, widened(entry.red), widened(entry.green), widened(entry.blue));
  }
  const bool sent =
      drawn == surface
          ? present_in_bands(window, surface, screen, colours, area, everything)
          : present_through_staging(window, surface, screen, colours, area, everything);
  if (!sent) return false;
  shown_surface_ = surface;
  shown_width_ = surface->w;
  shown_height_ = surface->h;
  screen.mark_shown();
  return true;
}

bool SurfacePresenter::present_in_bands(SDL_Window* window, SDL_Surface* surface,
                                        const Screen& screen, const PictureScaler::Colours& colours,
                                        const PixelArea& area, bool everything) {
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  // The bars are drawn and sent only when the window needs everything (a new or resized
  // surface, an expose): a showing of the picture leaves them as they are.
  if (everything) fill_beside_picture(surface, scaler_.layout());
  const int rows = scaler_.target_area(area).height;
  bool sent = true;
  if (rows <= rows_per_band) {
    // One band: nothing to overlap, so no handing over to the worker either.
    const PictureLayout shown = scaler_.draw(screen.pixels, colours, area, target_of(surface));
    const SDL_Rect rect{shown.x, shown.y, shown.width, shown.height};
    if (!shown.empty()) sent = SDL_UpdateWindowSurfaceRects(window, &rect, 1) == 0;
  }
  if (rows > rows_per_band) {
    BandScaler::Job job =
        band_scaler_.start(scaler_, screen.pixels, colours, area, target_of(surface),
                           (rows + rows_per_band - 1) / rows_per_band);
    for (int band = 0; band < job.bands() && sent; ++band) {
      const PictureLayout part = job.wait_for_band(band);
      if (part.empty()) continue;
      const SDL_Rect rect{part.x, part.y, part.width, part.height};
      sent = SDL_UpdateWindowSurfaceRects(window, &rect, 1) == 0;
    }
  }  // the job's end waits for the drawing to end, an error or not
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (!sent || !everything) return sent;
  std::array<SDL_Rect, 4> bars{};
  const int count = bars_beside_picture(surface, scaler_.layout(), bars);
  return count == 0 || SDL_UpdateWindowSurfaceRects(window, bars.data(), count) == 0;
}

bool SurfacePresenter::present_through_staging(SDL_Window* window, SDL_Surface* surface,
                                               const Screen& screen,
                                               const PictureScaler::Colours& colours,
                                               const PixelArea& area, bool everything) {
  if (everything) fill_beside_picture(staging_, scaler_.layout());
  const PictureLayout shown = scaler_.draw(screen.pixels, colours, area, target_of(staging_));
  if (!everything && shown.empty()) return true;  // nothing of it lands on the surface
  SDL_Rect rect{shown.x, shown.y, shown.width, shown.height};
  SDL_BlitSurface(staging_, everything ? nullptr : &rect, surface, everything ? nullptr : &rect);
  return (everything ? SDL_UpdateWindowSurface(window)
                     : SDL_UpdateWindowSurfaceRects(window, &rect, 1)) == 0;
}

}  // namespace vorella
