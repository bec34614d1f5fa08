/*
 * Draws the scaled picture into shared-memory buffers and commits them to the window's Wayland
 * surface. attach() gets wl_shm over a private event queue; present() takes in pending releases,
 * remakes the buffers when the window's pixel size differs, picks one that is not busy, draws what
 * it lacks and hands it over. The busy flag, set after a commit and cleared by on_release, keeps
 * drawing away from memory the compositor may still read. damage_ is kept per buffer index, so
 * to_draw(), the drawing and drawn() must stay in that order and use the same index.
 */
#include "platform/sdl/wayland_presenter.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "device/picture/present_area.h"
#include "machine/palette_colour.h"

namespace vorella {

namespace {

// The unused byte of XRGB8888 set all the same, so that screenshots read it as opaque.
constexpr uint32_t opaque = 0xFF000000u;

uint32_t xrgb_of(Rgb8 colour) {
  // Red 0x12, green 0x34 and blue 0x56 give 0xFF123456.
  return opaque | uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
}

}  // namespace

std::unique_ptr<WaylandPresenter> WaylandPresenter::attach(SDL_Window* window, ScaleMode mode,
                                                           std::string& reason) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
      info.info.wl.display == nullptr || info.info.wl.surface == nullptr) {
    reason = "SDL gives no Wayland surface for the window";
    return nullptr;
  }
  // From here on a failure only has to drop the presenter: its destructor skips every handle that
  // is still null.
  std::unique_ptr<WaylandPresenter> presenter(
      new WaylandPresenter(window, info.info.wl.display, info.info.wl.surface, mode));
  if (!presenter->bind_shared_memory()) {
    reason = "the compositor offers no shared memory (wl_shm)";
    return nullptr;
  }
  return presenter;
}

WaylandPresenter::WaylandPresenter(SDL_Window* window, wl_display* display, wl_surface* surface,
                                   ScaleMode mode)
    : window_(window), display_(display), surface_(surface), mode_(mode) {}

// Everything on the private queue is destroyed before the queue itself. The display and surface
// are SDL's and stay; the flush sends the destroy requests on their way.
WaylandPresenter::~WaylandPresenter() {
  drop_buffers();
  if (shm_ != nullptr) wl_shm_destroy(shm_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (display_on_queue_ != nullptr) wl_proxy_wrapper_destroy(display_on_queue_);
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
  wl_display_flush(display_);
}

void WaylandPresenter::on_global(void* data, wl_registry* registry, uint32_t name,
                                 const char* interface, uint32_t) {
  auto* self = static_cast<WaylandPresenter*>(data);
  if (self->shm_ == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0)
    self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}

void WaylandPresenter::on_global_remove(void*, wl_registry*, uint32_t) {}

// data is the address of an element of buffers_, given in make_buffers(); it stays valid because
// the array is a member and the presenter cannot be copied.
void WaylandPresenter::on_release(void* data, wl_buffer*) {
  static_cast<Buffer*>(data)->busy = false;
}

// SDL reads and dispatches the connection's default queue; this presenter's own objects live
// on a private queue, taken in at each showing, so neither side runs the other's handlers.
bool WaylandPresenter::bind_shared_memory() {
  queue_ = wl_display_create_queue(display_);
  if (queue_ == nullptr) return false;
  display_on_queue_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  if (display_on_queue_ == nullptr) return false;
  // A new proxy inherits its creator's queue, so the wrapper changes queue before it creates the
  // registry. wl_shm, the pool and the buffers then follow onto the private queue, while SDL's
  // display keeps its own.
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display_on_queue_), queue_);
  registry_ = wl_display_get_registry(display_on_queue_);
  if (registry_ == nullptr) return false;
  static const wl_registry_listener listener{&WaylandPresenter::on_global,
                                             &WaylandPresenter::on_global_remove};
  wl_registry_add_listener(registry_, &listener, this);
  // Globals arrive as events: shm_ can be set only once this round trip has run on_global.
  if (wl_display_roundtrip_queue(display_, queue_) < 0) return false;
  return shm_ != nullptr;
}

void WaylandPresenter::drop_buffers() {
  for (Buffer& buffer : buffers_) {
    if (buffer.handle != nullptr) wl_buffer_destroy(buffer.handle);
    // This clears busy as well. libwayland delivers no events to a destroyed proxy, so a late
    // release cannot mark the next buffer in this place free.
    buffer = Buffer{};
  }
  memory_.reset();
  // present() goes on only with a positive size, so zero here makes it build the buffers again.
  width_ = 0;
  height_ = 0;
}

std::string WaylandPresenter::make_buffers(int width, int height) {
  drop_buffers();
  // All buffers lie one after another in a single pool. At 1920 x 1080 a row takes 7680 bytes and
  // a buffer 8294400, which is also where the second one starts. The protocol passes sizes and
  // offsets as signed 32-bit numbers, hence the limit on the total.
  const size_t stride = static_cast<size_t>(width) * 4;
  const size_t one_bytes = stride * static_cast<size_t>(height);
  const size_t bytes = one_bytes * buffers_.size();
  if (bytes > static_cast<size_t>(INT32_MAX))
    return "a window of " + std::to_string(width) + " x " + std::to_string(height) +
           " needs more shared memory than Wayland can pass";
  std::string reason;
  memory_ = SharedMemory::make("vorella-picture", bytes, reason);
  if (memory_ == nullptr) return reason;
  wl_shm_pool* pool = wl_shm_create_pool(shm_, memory_->descriptor(), static_cast<int32_t>(bytes));
  if (pool == nullptr) {
    memory_.reset();
    return "wl_shm_create_pool failed";
  }
  static const wl_buffer_listener listener{&WaylandPresenter::on_release};
  for (size_t i = 0; i < buffers_.size(); ++i) {
    Buffer& buffer = buffers_[i];
    buffer.handle =
        wl_shm_pool_create_buffer(pool, static_cast<int32_t>(one_bytes * i), width, height,
                                  static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    if (buffer.handle == nullptr) {
      wl_shm_pool_destroy(pool);
      drop_buffers();
      return "wl_shm_pool_create_buffer failed";
    }
    buffer.pixels =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory_->data()) + one_bytes * i);
    wl_buffer_add_listener(buffer.handle, &listener, &buffer);
  }
  // The buffers keep the pool's memory in use at the compositor, so the pool object can go at
  // once.
  wl_shm_pool_destroy(pool);
  width_ = width;
  height_ = height;
  // Fresh memory holds no picture, so no buffer may be brought up to date by changes alone.
  damage_.blank_all();
  return {};
}

void WaylandPresenter::show(const Buffer& buffer, const PictureLayout& shown) {
  wl_surface_attach(surface_, buffer.handle, 0, 0);
  // A surface bound at an older version does not know damage_buffer, and sending it would be a
  // protocol error that ends the connection.
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >=
      WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
    wl_surface_damage_buffer(surface_, shown.x, shown.y, shown.width, shown.height);
  else
    wl_surface_damage(surface_, shown.x, shown.y, shown.width, shown.height);
  wl_surface_commit(surface_);
}

PresentOutcome WaylandPresenter::present(Screen& screen, bool everything) {
  wl_display_dispatch_queue_pending(display_, queue_);  // buffers the compositor let go
  if (const int error = wl_display_get_error(display_); error != 0)
    return PresentOutcome::broken(std::string("the Wayland connection failed: ") +
                                  std::strerror(error));
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(window_, &width, &height);
  if (width <= 0 || height <= 0) return PresentOutcome::not_now();  // not laid out yet
  if (width != width_ || height != height_) {
    if (auto reason = make_buffers(width, height); !reason.empty())
      return PresentOutcome::broken(std::move(reason));
    scaler_.set_layout(layout_picture(width, height, mode_));
  }
  if (everything) damage_.blank_all();
  const auto free = std::find_if(buffers_.begin(), buffers_.end(),
                                 [](const Buffer& buffer) { return !buffer.busy; });
  // Nothing waits for the compositor here; the screen is not marked shown, so its changes are
  // still there for a later call.
  if (free == buffers_.end()) return PresentOutcome::not_now();
  const auto index = static_cast<size_t>(free - buffers_.begin());
  Buffer& drawn = *free;
  const PixelArea changed = area_to_present(screen);
  const TwoBufferDamage::Drawing drawing = damage_.to_draw(index, changed);
  if (drawing.area.empty()) {
    screen.mark_shown();
    return PresentOutcome::shown();
  }
  // The scaler draws only the picture, so a whole redraw first blackens the buffer for the bars.
  if (drawing.whole)
    std::fill_n(drawn.pixels, static_cast<size_t>(width_) * static_cast<size_t>(height_), opaque);
  const PictureScaler::Colours colours = colour_table(screen.palette, xrgb_of);
  const PixelTarget target{drawn.pixels, width_, height_, static_cast<ptrdiff_t>(width_) * 4};
  PictureLayout shown = scaler_.draw(screen.pixels, colours, drawing.area, target);
  // The bars were filled too, so the damage must cover the whole window and not just the scaler's
  // rectangle.
  if (drawing.whole) shown = {0, 0, width_, height_};
  damage_.drawn(index, changed);
  show(drawn, shown);
  // No release can slip in before this line, as on_release runs only when the private queue is
  // dispatched.
  drawn.busy = true;
  // EAGAIN means the socket is full: the requests stay in libwayland's buffer for a later flush,
  // so the picture counts as shown.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN)
    return PresentOutcome::failed(std::string("the picture could not be sent to the compositor: ") +
                                  std::strerror(errno));
  screen.mark_shown();
  return PresentOutcome::shown();
}

}  // namespace vorella
