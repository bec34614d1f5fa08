#include "platform/wayland/wayland_window.h"

#include <fractional-scale-v1-client-protocol.h>
#include <idle-inhibit-unstable-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <wayland-client.h>
#include <xdg-shell-client-protocol.h>

#include <algorithm>
#include <array>

#include "device/picture/present_area.h"
#include "machine/palette_colour.h"
#include "platform/wayland/buffer_choice.h"
#include "platform/wayland/listener.h"
#include "platform/wayland/wayland_connection.h"

namespace vorella {

namespace {

// The unused byte of XRGB8888 set all the same, so that screenshots read it as opaque.
constexpr uint32_t opaque = 0xFF000000u;

uint32_t xrgb_of(Rgb8 colour) {
  return opaque | uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
}

// Without a size from the compositor, the picture at its own.
constexpr int fallback_width = 640;
constexpr int fallback_height = 480;

}  // namespace

struct WaylandWindow::Listeners {
  static WaylandWindow& of(void* data) { return *static_cast<WaylandWindow*>(data); }

  static void enter(void* data, wl_surface*, wl_output* output) {
    WaylandWindow& self = of(data);
    self.entered_.push_back(output);
    self.commit_due_ = true;  // perhaps another scale
  }
  static void leave(void* data, wl_surface*, wl_output* output) {
    WaylandWindow& self = of(data);
    std::erase(self.entered_, output);
    self.commit_due_ = true;
  }
  static void surface_configure(void* data, xdg_surface* surface, uint32_t serial) {
    WaylandWindow& self = of(data);
    xdg_surface_ack_configure(surface, serial);
    self.configured_ = true;
    self.commit_due_ = true;
  }
  static void toplevel_configure(void* data, xdg_toplevel*, int32_t width, int32_t height,
                                 wl_array*) {
    WaylandWindow& self = of(data);
    // 0 leaves the size to the window: it keeps the one it has.
    if (width > 0) self.area_width_ = width;
    if (height > 0) self.area_height_ = height;
  }
  static void close(void* data, xdg_toplevel*) { of(data).close_requested_ = true; }
  static void preferred_scale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    WaylandWindow& self = of(data);
    self.preferred_120ths_ = static_cast<int32_t>(std::min<uint32_t>(scale, INT32_MAX));
    self.commit_due_ = true;
  }
  static void frame_done(void* data, wl_callback* callback, uint32_t) {
    WaylandWindow& self = of(data);
    wl_callback_destroy(callback);
    if (self.frame_ == callback) self.frame_ = nullptr;
  }
};

WaylandWindow::WaylandWindow(WaylandConnection& connection, ScaleMode mode)
    : connection_(connection), mode_(mode) {
  surface_ = wl_compositor_create_surface(connection.compositor());
  picture_surface_ = surface_;
  if (connection.subcompositor() != nullptr && connection.viewporter() != nullptr) {
    std::string reason;
    backdrop_ = ShmBuffer::make(connection.shm(), 1, 1, reason);
    if (backdrop_ != nullptr) {
      backdrop_->pixels()[0] = opaque;  // black
      backdrop_viewport_ = wp_viewporter_get_viewport(connection.viewporter(), surface_);
      picture_surface_ = wl_compositor_create_surface(connection.compositor());
      // Synchronised, as a subsurface starts: each picture shows with the backdrop's next
      // commit, which follows at once. A compositor repaints a desynchronised one at greater
      // cost (weston's pixman renderer takes half as much CPU again), and a resize shows new
      // sizes and places together.
      subsurface_ =
          wl_subcompositor_get_subsurface(connection.subcompositor(), picture_surface_, surface_);
    }
  }
  wl_surface_add_listener(picture_surface_, listener_of<wl_surface_listener>([](auto& listener) {
                            listener.enter = Listeners::enter;
                            listener.leave = Listeners::leave;
                          }),
                          this);
  xdg_surface_ = xdg_wm_base_get_xdg_surface(connection.wm_base(), surface_);
  xdg_surface_add_listener(xdg_surface_, listener_of<xdg_surface_listener>([](auto& listener) {
                             listener.configure = Listeners::surface_configure;
                           }),
                           this);
  toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
  xdg_toplevel_add_listener(toplevel_, listener_of<xdg_toplevel_listener>([](auto& listener) {
                              listener.configure = Listeners::toplevel_configure;
                              listener.close = Listeners::close;
                            }),
                            this);
  xdg_toplevel_set_title(toplevel_, "Vorella");
  xdg_toplevel_set_app_id(toplevel_, "vorella");
  // No output named: the compositor puts a full-screen window where it puts new windows, on
  // the output that has the pointer or the focus. A client cannot see the pointer elsewhere.
  xdg_toplevel_set_fullscreen(toplevel_, nullptr);
  if (connection.viewporter() != nullptr && connection.fractional_scale() != nullptr) {
    viewport_ = wp_viewporter_get_viewport(connection.viewporter(), picture_surface_);
    fractional_scale_ = wp_fractional_scale_manager_v1_get_fractional_scale(
        connection.fractional_scale(), picture_surface_);
    wp_fractional_scale_v1_add_listener(
        fractional_scale_, listener_of<wp_fractional_scale_v1_listener>([](auto& listener) {
          listener.preferred_scale = Listeners::preferred_scale;
        }),
        this);
  }
  if (connection.idle_inhibit() != nullptr)
    idle_inhibitor_ =
        zwp_idle_inhibit_manager_v1_create_inhibitor(connection.idle_inhibit(), surface_);
  // Both are opaque all over: the compositor need not paint what lies under them, the
  // stretched backdrop under the picture least of all.
  wl_region* everywhere = wl_compositor_create_region(connection.compositor());
  wl_region_add(everywhere, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_set_opaque_region(surface_, everywhere);
  if (picture_surface_ != surface_) wl_surface_set_opaque_region(picture_surface_, everywhere);
  wl_region_destroy(everywhere);
  // The first commit has no buffer: it asks the compositor for the window's size.
  wl_surface_commit(surface_);
}

WaylandWindow::~WaylandWindow() {
  if (frame_ != nullptr) wl_callback_destroy(frame_);
  buffers_.clear();
  if (idle_inhibitor_ != nullptr) zwp_idle_inhibitor_v1_destroy(idle_inhibitor_);
  if (fractional_scale_ != nullptr) wp_fractional_scale_v1_destroy(fractional_scale_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  if (subsurface_ != nullptr) wl_subsurface_destroy(subsurface_);
  if (picture_surface_ != surface_) wl_surface_destroy(picture_surface_);
  if (backdrop_viewport_ != nullptr) wp_viewport_destroy(backdrop_viewport_);
  backdrop_.reset();
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdg_surface_ != nullptr) xdg_surface_destroy(xdg_surface_);
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  connection_.flush();
}

int WaylandWindow::area_width() const {
  return area_width_ > 0 ? area_width_ : fallback_width;
}
int WaylandWindow::area_height() const {
  return area_height_ > 0 ? area_height_ : fallback_height;
}

SurfaceScale WaylandWindow::scale() const {
  const bool fractional = viewport_ != nullptr;
  if (fractional && preferred_120ths_ > 0) return {preferred_120ths_, true};
  // Buffer scales came with version 3 of the compositor.
  if (!fractional && connection_.compositor_version() < 3) return {};
  int32_t largest = 0;
  for (const wl_output* output : entered_)
    if (const WaylandOutput* known = connection_.output_of(output))
      largest = std::max(largest, known->scale);
  const auto& outputs = connection_.outputs();
  const int32_t expected = outputs.empty() ? 1 : outputs.front()->scale;
  return {whole_scale(largest, expected) * SurfaceScale::unit, fractional};
}

bool WaylandWindow::follow_plan() {
  const SurfacePlan plan = plan_surface(area_width(), area_height(), scale(), mode_);
  if (plan == plan_) return false;
  // The old buffers go before the new ones are made: memory for two pictures, never four.
  buffers_.clear();
  plan_ = plan;
  scaler_.set_layout({0, 0, plan.buffer_width, plan.buffer_height});
  damage_.blank_all();
  if (viewport_ != nullptr)
    wp_viewport_set_destination(viewport_, plan.surface_width, plan.surface_height);
  else if (connection_.compositor_version() >= 3)
    wl_surface_set_buffer_scale(picture_surface_, plan.buffer_width / plan.surface_width);
  return true;
}

void WaylandWindow::show_backdrop() {
  if (commit_due_) {
    const int width = area_width();
    const int height = area_height();
    wp_viewport_set_destination(backdrop_viewport_, width, height);
    wl_subsurface_set_position(subsurface_, (width - plan_.surface_width) / 2,
                               (height - plan_.surface_height) / 2);
    // The window is the backdrop, also while the picture still has its size from before a
    // resize (no new picture could be drawn yet).
    xdg_surface_set_window_geometry(xdg_surface_, 0, 0, width, height);
    wl_surface_attach(surface_, backdrop_->handle(), 0, 0);
    wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  }
  wl_surface_commit(surface_);
}

void WaylandWindow::send(ShmBuffer& buffer, const PictureLayout& damage) {
  wl_surface_attach(picture_surface_, buffer.handle(), 0, 0);
  if (connection_.compositor_version() >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
    wl_surface_damage_buffer(picture_surface_, damage.x, damage.y, damage.width, damage.height);
  else
    wl_surface_damage(picture_surface_, 0, 0, INT32_MAX, INT32_MAX);
  frame_ = wl_surface_frame(picture_surface_);
  wl_callback_add_listener(frame_, listener_of<wl_callback_listener>([](auto& listener) {
                             listener.done = Listeners::frame_done;
                           }),
                           this);
  wl_surface_commit(picture_surface_);
  buffer.hand_over();
}

PresentOutcome WaylandWindow::present(Screen& screen, bool everything) {
  if (!configured_ || frame_ != nullptr) return PresentOutcome::not_now();
  const bool replanned = follow_plan();
  if (replanned) commit_due_ = true;
  if (everything) damage_.blank_all();
  std::array<bool, BufferChoice::most_buffers> held{};
  for (size_t i = 0; i < buffers_.size(); ++i) held[i] = buffers_[i]->held();
  const BufferChoice choice = choose_buffer(std::span<const bool>(held.data(), buffers_.size()));
  if (choice.kind == BufferChoice::Kind::wait) return PresentOutcome::not_now();
  if (choice.kind == BufferChoice::Kind::make) {
    std::string reason;
    auto made = ShmBuffer::make(connection_.shm(), plan_.buffer_width, plan_.buffer_height, reason);
    if (made == nullptr) return PresentOutcome::broken(std::move(reason));
    buffers_.push_back(std::move(made));
  }
  ShmBuffer& buffer = *buffers_[choice.index];
  const PixelArea changed = area_to_present(screen);
  const TwoBufferDamage::Drawing drawing = damage_.to_draw(choice.index, changed);
  if (drawing.area.empty()) {
    if (commit_due_ && backdrop_ == nullptr) wl_surface_commit(surface_);
  } else {
    const PictureScaler::Colours colours = colour_table(screen.palette, xrgb_of);
    const PixelTarget target{buffer.pixels(), buffer.width(), buffer.height(),
                             static_cast<ptrdiff_t>(buffer.width()) * 4};
    const PictureLayout drawn = scaler_.draw(screen.pixels, colours, drawing.area, target);
    damage_.drawn(choice.index, changed);
    send(buffer, drawn);
  }
  // An answered configure takes effect with the window's next commit; the backdrop's also
  // brings the picture's committed before it.
  if (backdrop_ != nullptr && replanned && !drawing.area.empty()) {
    // The picture of the new size before the backdrop's commit, not with it: weston places
    // the window by the size it has with the subsurfaces as they are when the backdrop comes.
    wl_subsurface_set_desync(subsurface_);
    wl_subsurface_set_sync(subsurface_);
  }
  if (backdrop_ != nullptr && (commit_due_ || !drawing.area.empty())) show_backdrop();
  commit_due_ = false;
  if (!connection_.flush()) return PresentOutcome::failed(connection_.failure());
  screen.mark_shown();
  return PresentOutcome::shown();
}

}  // namespace vorella
