#include "platform/sdl/wayland_presenter.h"

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "device/picture/present_area.h"

namespace vorella {

namespace {

constexpr PixelArea whole_picture{0, 0, screen_width - 1, screen_height - 1};
// The unused byte of XRGB8888 set all the same, so that screenshots read it as opaque.
constexpr uint32_t opaque = 0xFF000000u;

PixelArea united(const PixelArea& a, const PixelArea& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

uint32_t widened(uint8_t level) {
  return static_cast<uint32_t>((level << 2) | (level >> 4));
}

}  // namespace

std::unique_ptr<WaylandPresenter> WaylandPresenter::attach(SDL_Window* window, ScaleMode mode) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND ||
      info.info.wl.display == nullptr || info.info.wl.surface == nullptr)
    return nullptr;
  std::unique_ptr<WaylandPresenter> presenter(
      new WaylandPresenter(info.info.wl.display, info.info.wl.surface, mode));
  if (!presenter->bind_shared_memory()) return nullptr;
  return presenter;
}

WaylandPresenter::WaylandPresenter(wl_display* display, wl_surface* surface, ScaleMode mode)
    : display_(display), surface_(surface), mode_(mode) {}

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
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display_on_queue_), queue_);
  registry_ = wl_display_get_registry(display_on_queue_);
  if (registry_ == nullptr) return false;
  static const wl_registry_listener listener{&WaylandPresenter::on_global,
                                             &WaylandPresenter::on_global_remove};
  wl_registry_add_listener(registry_, &listener, this);
  if (wl_display_roundtrip_queue(display_, queue_) < 0) return false;
  return shm_ != nullptr;
}

void WaylandPresenter::drop_buffers() {
  for (Buffer& buffer : buffers_) {
    if (buffer.handle != nullptr) wl_buffer_destroy(buffer.handle);
    buffer = Buffer{};
  }
  if (memory_ != nullptr) ::munmap(memory_, memory_bytes_);
  memory_ = nullptr;
  memory_bytes_ = 0;
  width_ = 0;
  height_ = 0;
}

bool WaylandPresenter::make_buffers(int width, int height) {
  drop_buffers();
  const size_t stride = static_cast<size_t>(width) * 4;
  const size_t one_bytes = stride * static_cast<size_t>(height);
  const size_t bytes = one_bytes * buffers_.size();
  if (bytes > static_cast<size_t>(INT32_MAX)) return false;
  const int fd = ::memfd_create("vorella-picture", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* memory = MAP_FAILED;
  if (::ftruncate(fd, static_cast<off_t>(bytes)) == 0)
    memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    ::close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(bytes));
  ::close(fd);  // the pool holds it
  memory_ = memory;
  memory_bytes_ = bytes;
  static const wl_buffer_listener listener{&WaylandPresenter::on_release};
  for (size_t i = 0; i < buffers_.size(); ++i) {
    Buffer& buffer = buffers_[i];
    buffer.handle =
        wl_shm_pool_create_buffer(pool, static_cast<int32_t>(one_bytes * i), width, height,
                                  static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    buffer.pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(memory) + one_bytes * i);
    wl_buffer_add_listener(buffer.handle, &listener, &buffer);
  }
  wl_shm_pool_destroy(pool);
  width_ = width;
  height_ = height;
  return true;
}

bool WaylandPresenter::present(SDL_Window* window, Screen& screen, bool everything) {
  wl_display_dispatch_queue_pending(display_, queue_);  // buffers the compositor let go
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(window, &width, &height);
  if (width <= 0 || height <= 0) return false;
  if (width != width_ || height != height_) {
    if (!make_buffers(width, height)) return false;
    scaler_.set_layout(layout_picture(width, height, mode_));
  }
  if (everything)
    for (Buffer& buffer : buffers_) buffer.blank = true;
  const auto free = std::find_if(buffers_.begin(), buffers_.end(),
                                 [](const Buffer& buffer) { return !buffer.busy; });
  if (free == buffers_.end()) return false;
  Buffer& drawn = *free;
  Buffer& other = buffers_[free == buffers_.begin() ? 1 : 0];
  const PixelArea changed = area_to_present(screen);
  PixelArea area = united(changed, drawn.stale);
  if (drawn.blank) {
    std::fill_n(drawn.pixels, static_cast<size_t>(width_) * static_cast<size_t>(height_), opaque);
    area = whole_picture;
  }
  if (area.empty()) {
    screen.mark_shown();
    return true;
  }
  PictureScaler::Colours colours{};
  for (size_t slot = 0; slot < 16; ++slot) {
    const PaletteEntry& entry = screen.palette[slot];
    colours[slot] =
        opaque | widened(entry.red) << 16 | widened(entry.green) << 8 | widened(entry.blue);
  }
  const PixelTarget target{drawn.pixels, width_, height_, static_cast<ptrdiff_t>(width_) * 4};
  PictureLayout shown = scaler_.draw(screen.pixels, colours, area, target);
  if (drawn.blank) shown = {0, 0, width_, height_};
  other.stale = united(other.stale, drawn.blank ? whole_picture : changed);
  drawn.blank = false;
  drawn.stale = PixelArea{};
  wl_surface_attach(surface_, drawn.handle, 0, 0);
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(surface_)) >=
      WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
    wl_surface_damage_buffer(surface_, shown.x, shown.y, shown.width, shown.height);
  else
    wl_surface_damage(surface_, shown.x, shown.y, shown.width, shown.height);
  wl_surface_commit(surface_);
  drawn.busy = true;
  wl_display_flush(display_);
  screen.mark_shown();
  return true;
}

}  // namespace vorella
