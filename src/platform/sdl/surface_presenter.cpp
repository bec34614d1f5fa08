/*
 * Shows the picture through SDL's window surface. A showing fetches the surface, lays the picture
 * out for its size and finds the area to draw. It then draws straight into a surface of four bytes
 * a pixel, or else into a 32-bit staging surface that is blitted across. The surface and size are
 * remembered only after a successful showing, and comparing them with the current ones is what
 * makes a new or resized surface be drawn in full.
 */
#include "platform/sdl/surface_presenter.h"

#include <array>

#include "device/picture/present_area.h"
#include "machine/palette_colour.h"
#include "platform/sdl/sdl_reason.h"

namespace vorella {

namespace {

// The pitch is SDL's row length in bytes, not pixels, and can be more than four times the width.
PixelTarget target_of(SDL_Surface* surface) {
  return {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch};
}

// The black bars beside the picture, as SDL rectangles.
int bars_beside_picture(const SDL_Surface* surface, const PictureLayout& picture,
                        std::array<SDL_Rect, 4>& bars) {
  const PictureBars found = bars_beside(picture, surface->w, surface->h);
  for (int i = 0; i < found.count; ++i) {
    const PictureLayout& bar = found.bars[static_cast<size_t>(i)];
    bars[static_cast<size_t>(i)] = {bar.x, bar.y, bar.width, bar.height};
  }
  return found.count;
}

bool fill_beside_picture(SDL_Surface* surface, const PictureLayout& picture) {
  std::array<SDL_Rect, 4> bars{};
  const int count = bars_beside_picture(surface, picture, bars);
  // A picture that covers the whole surface leaves no bars; that counts as success without a call
  // to SDL.
  return count == 0 ||
         SDL_FillRects(surface, bars.data(), count, SDL_MapRGB(surface->format, 0, 0, 0)) == 0;
}

// Sends rectangles of the window surface to the display.
PresentOutcome send(SDL_Window* window, const SDL_Rect* rects, int count) {
  if (count == 0 || SDL_UpdateWindowSurfaceRects(window, rects, count) == 0)
    return PresentOutcome::shown();
  return PresentOutcome::failed(sdl_reason("SDL_UpdateWindowSurfaceRects"));
}

}  // namespace

SurfacePresenter::~SurfacePresenter() {
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
}

SDL_Surface* SurfacePresenter::staging_for(const SDL_Surface* surface) {
  if (staging_ != nullptr && staging_->w == surface->w && staging_->h == surface->h)
    return staging_;
  // The old surface goes first. If making the new one fails, staging_ is left null, so the next
  // call tries again and the destructor frees nothing twice.
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  staging_ =
      SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
  return staging_;
}

PresentOutcome SurfacePresenter::present(Screen& screen, bool everything) {
  // Fetched at each showing, because SDL replaces the surface when the window changes size and the
  // old pointer is then no longer valid.
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return PresentOutcome::failed(sdl_reason("SDL_GetWindowSurface"));
  // A new or resized surface holds nothing yet: the layout is made for it and all is drawn.
  if (surface != shown_surface_ || surface->w != shown_width_ || surface->h != shown_height_)
    everything = true;
  scaler_.set_layout(layout_picture(surface->w, surface->h, mode_));
  const PixelArea area = everything ? whole_picture_area : area_to_present(screen);
  if (area.empty()) {
    screen.mark_shown();
    return PresentOutcome::shown();
  }
  // The scaler's target is made of uint32_t pixels, so a 16-bit surface, at two bytes a pixel, has
  // to go through staging.
  SDL_Surface* drawn = surface->format->BytesPerPixel == 4 ? surface : staging_for(surface);
  if (drawn == nullptr)
    return PresentOutcome::broken(sdl_reason("no 32-bit surface to draw the picture in"));
  // The colours are mapped for the surface drawn into, which may be the staging one; the blit
  // converts them to the window's format.
  const PictureScaler::Colours colours = colour_table(
      screen.palette, [&](Rgb8 c) { return SDL_MapRGB(drawn->format, c.red, c.green, c.blue); });
  PresentOutcome sent = drawn == surface
                            ? present_direct(surface, screen, colours, area, everything)
                            : present_through_staging(surface, screen, colours, area, everything);
  // Leaving here on failure skips the bookkeeping below, so the screen is not marked as shown and
  // a new surface still counts as new at the next call.
  if (sent.kind != PresentOutcome::Kind::shown) return sent;
  shown_surface_ = surface;
  shown_width_ = surface->w;
  shown_height_ = surface->h;
  screen.mark_shown();
  return sent;
}

PresentOutcome SurfacePresenter::present_direct(SDL_Surface* surface, const Screen& screen,
                                                const PictureScaler::Colours& colours,
                                                const PixelArea& area, bool everything) {
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
    return PresentOutcome::failed(sdl_reason("SDL_LockSurface"));
  // The bars are drawn and sent only when the window needs everything (a new or resized
  // surface, an expose): a showing of the picture leaves them as they are.
  PresentOutcome sent = PresentOutcome::shown();
  if (everything && !fill_beside_picture(surface, scaler_.layout()))
    sent = PresentOutcome::failed(sdl_reason("SDL_FillRects"));
  if (sent.kind == PresentOutcome::Kind::shown) {
    const PictureLayout shown = scaler_.draw(screen.pixels, colours, area, target_of(surface));
    const SDL_Rect rect{shown.x, shown.y, shown.width, shown.height};
    if (!shown.empty()) sent = send(window_, &rect, 1);
  }
  // A failed bar fill only sets the outcome and does not return, so that the lock is released here
  // on that path too.
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (sent.kind != PresentOutcome::Kind::shown || !everything) return sent;
  std::array<SDL_Rect, 4> bars{};
  // Worked out again from the same layout, so the rectangles sent are the ones filled above.
  const int count = bars_beside_picture(surface, scaler_.layout(), bars);
  return send(window_, bars.data(), count);
}

PresentOutcome SurfacePresenter::present_through_staging(SDL_Surface* surface, const Screen& screen,
                                                         const PictureScaler::Colours& colours,
                                                         const PixelArea& area, bool everything) {
  if (everything && !fill_beside_picture(staging_, scaler_.layout()))
    return PresentOutcome::failed(sdl_reason("SDL_FillRects"));
  const PictureLayout shown = scaler_.draw(screen.pixels, colours, area, target_of(staging_));
  if (!everything && shown.empty()) return PresentOutcome::shown();  // none of it shows
  SDL_Rect rect{shown.x, shown.y, shown.width, shown.height};
  // Staging has the size of the window surface, so one rectangle serves as both source and
  // destination; null stands for the whole surface, bars included.
  if (SDL_BlitSurface(staging_, everything ? nullptr : &rect, surface,
                      everything ? nullptr : &rect) != 0)
    return PresentOutcome::failed(sdl_reason("SDL_BlitSurface"));
  if (!everything) return send(window_, &rect, 1);
  if (SDL_UpdateWindowSurface(window_) != 0)
    return PresentOutcome::failed(sdl_reason("SDL_UpdateWindowSurface"));
  return PresentOutcome::shown();
}

}  // namespace vorella
