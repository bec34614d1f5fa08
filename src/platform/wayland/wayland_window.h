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
struct wl_surface;
struct wp_fractional_scale_v1;
struct wp_viewport;
struct xdg_surface;
struct xdg_toplevel;
struct zwp_idle_inhibitor_v1;

namespace vorella {

class WaylandConnection;

// The show's full-screen xdg-shell window: a surface the size of the picture, which the
// compositor centres on black, drawn at the output's own pixels into at most two wl_shm
// buffers. A picture is sent only after the compositor's frame callback for the one before,
// with only what changed drawn and marked as damage.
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
  // Makes the buffers and the surface's scale fit the plan of the current size and scale.
  void follow_plan();
  void send(ShmBuffer& buffer, const PictureLayout& damage);

  WaylandConnection& connection_;
  ScaleMode mode_;
  wl_surface* surface_ = nullptr;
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
