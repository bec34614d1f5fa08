#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/picture/buffer_damage.h"
#include "device/picture/picture_layout.h"
#include "device/picture/picture_scaler.h"
#include "device/picture/presenter.h"
#include "platform/wayland/shm_buffer.h"
#include "platform/wayland/surface_plan.h"

struct wl_callback;
struct wl_output;
struct wl_subsurface;
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct xdg_surface;
struct xdg_toplevel;
struct zwp_idle_inhibitor_v1;

namespace vorella {

class WaylandConnection;

// The show's full-screen xdg-shell window: a surface the size of the picture, drawn at the
// output's own pixels into at most two wl_shm buffers. A picture is sent only after the
// compositor's frame callback for the one before, with only what changed drawn and marked as
// damage. Not every compositor centres a full-screen surface smaller than its output (kwin puts
// it in the corner), so where subsurfaces and viewports are offered the window is a black
// backdrop of one pixel stretched over the output, with the picture centred on it as a
// subsurface; elsewhere the picture's surface is the window, and the compositor places it.
class WaylandWindow : public Presenter {
 public:
  WaylandWindow(WaylandConnection& connection, ScaleMode mode);
  ~WaylandWindow() override;
  WaylandWindow(const WaylandWindow&) = delete;
  WaylandWindow& operator=(const WaylandWindow&) = delete;

  // Whether the compositor has given the window its size, which it must before the first
  // picture.
  bool configured() const { return configured_; }
  // The compositor asked the window to close.
  bool close_requested() const { return close_requested_; }
  // The compositor is owed a commit (a configure to answer, a new size or scale to draw at),
  // whether the picture changed or not.
  bool needs_commit() const { return commit_due_; }
  // A picture was sent and the compositor has not yet asked for the next.
  bool frame_pending() const { return frame_ != nullptr; }

  PresentOutcome present(Screen& screen, bool everything) override;

 private:
  struct Listeners;
  SurfaceScale scale() const;
  // The full-screen area in surface units: as configured, else the picture's own size.
  int area_width() const;
  int area_height() const;
  // Makes the buffers and the surface's scale fit the plan of the current size and scale;
  // whether anything changed.
  bool follow_plan();
  // Commits the backdrop, and with it the picture committed before; after a configure, first
  // stretched over the whole area with the picture centred on it.
  void show_backdrop();
  void send(ShmBuffer& buffer, const PictureLayout& damage);

  WaylandConnection& connection_;
  ScaleMode mode_;
  wl_surface* surface_ = nullptr;          // the window's
  wl_surface* picture_surface_ = nullptr;  // the picture's: the window's, or a subsurface
  wl_subsurface* subsurface_ = nullptr;
  wp_viewport* backdrop_viewport_ = nullptr;
  std::unique_ptr<ShmBuffer> backdrop_;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_scale_ = nullptr;
  zwp_idle_inhibitor_v1* idle_inhibitor_ = nullptr;
  wl_callback* frame_ = nullptr;

  bool configured_ = false;
  bool close_requested_ = false;
  bool commit_due_ = true;
  int area_width_ = 0;  // the full-screen area, in surface units
  int area_height_ = 0;
  int32_t preferred_120ths_ = 0;  // the compositor's fractional scale, once it said
  std::vector<wl_output*> entered_;

  SurfacePlan plan_;
  std::vector<std::unique_ptr<ShmBuffer>> buffers_;
  TwoBufferDamage damage_;
  PictureScaler scaler_;
};

}  // namespace vorella
