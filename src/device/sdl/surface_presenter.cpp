/*
 * Draws the palette-indexed screen into the window's SDL surface and sends it to the window.
 * present() settles the layout and the area to redraw, maps the palette to the surface's pixel
 * format, and lets the scaler write the pixels, going through a 32-bit staging surface where the
 * window's own format is not four bytes wide. Changes are marked as shown after a successful
 * update or when there is nothing to send, so a failed one leaves them unmarked.
 */
#include "device/sdl/surface_presenter.h"

#include "device/present_area.h"

namespace vorella {

namespace {

// Spreads a 6-bit level over 8 bits by repeating its top bits at the bottom: 0 stays 0, 32 becomes
// 130 and 63 becomes 255.
uint8_t widened(uint8_t level) {
  return static_cast<uint8_t>((level << 2) | (level >> 4));
}

// Call it between lock and unlock: a surface that needs locking has valid pixels only then.
PixelTarget target_of(SDL_Surface* surface) {
  return {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch};
}

// Black on the surface around the picture's rectangle, which the picture covers itself.
void fill_beside_picture(SDL_Surface* surface, const PictureLayout& picture) {
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  const int right = picture.x + picture.width;
  const int bottom = picture.y + picture.height;
  // Top and bottom bars span the full width, side bars just the picture's height. A 640 x 480
  // picture at (180, 60) on 1000 x 600 gets bars 60 high and 180 wide.
  const SDL_Rect bars[] = {{0, 0, surface->w, picture.y},
                           {0, bottom, surface->w, surface->h - bottom},
                           {0, picture.y, picture.x, picture.height},
                           {right, picture.y, surface->w - right, picture.height}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
}

}  // namespace

SurfacePresenter::~SurfacePresenter() {
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
}

SDL_Surface* SurfacePresenter::staging_for(const SDL_Surface* surface) {
  // Reused while the size matches. A failed creation leaves null here, so the next call tries
  // again.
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
  // The scaler writes 32-bit pixels, so another depth needs the staging surface and a converting
  // blit.
  SDL_Surface* drawn = surface->format->BytesPerPixel == 4 ? surface : staging_for(surface);
  if (drawn == nullptr) return false;
  PictureScaler::Colours colours{};
  for (size_t slot = 0; slot < 16; ++slot) {
    const PaletteEntry& entry = screen.palette[slot];
    colours[slot] =
        SDL_MapRGB(drawn->format, widened(entry.red), widened(entry.green), widened(entry.blue));
  }
  if (SDL_MUSTLOCK(drawn)) SDL_LockSurface(drawn);
  if (everything) fill_beside_picture(drawn, scaler_.layout());
  const PictureLayout shown = scaler_.draw(screen.pixels, colours, area, target_of(drawn));
  if (SDL_MUSTLOCK(drawn)) SDL_UnlockSurface(drawn);
  if (!everything && shown.empty()) {
    screen.mark_shown();  // nothing of it lands on the surface
    return true;
  }
  SDL_Rect rect{shown.x, shown.y, shown.width, shown.height};
  if (drawn != surface)
    SDL_BlitSurface(drawn, everything ? nullptr : &rect, surface, everything ? nullptr : &rect);
  const int sent =
      everything ? SDL_UpdateWindowSurface(window) : SDL_UpdateWindowSurfaceRects(window, &rect, 1);
  if (sent != 0) return false;
  // Remembered only after a successful send, so a new surface whose first update failed is drawn
  // whole again.
  shown_surface_ = surface;
  shown_width_ = surface->w;
  shown_height_ = surface->h;
  screen.mark_shown();
  return true;
}

}  // namespace vorella
