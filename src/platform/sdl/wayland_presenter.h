#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

#include "device/machine/screen.h"
#include "device/picture/picture_layout.h"
#include "device/picture/picture_scaler.h"

struct wl_buffer;
struct wl_display;
struct wl_event_queue;
struct wl_registry;
struct wl_shm;
struct wl_surface;

namespace vorella {

// Shows the picture on Wayland through buffers in shared memory that the compositor reads
// directly, attached to the SDL window's own surface. SDL's portable path would go through
// GL, which without a GPU costs several milliseconds of CPU for every showing. Two buffers
// take turns; each remembers what changed while the other was shown, so only what changed is
// drawn and sent.
class WaylandPresenter {
 public:
  // The presenter for a window of SDL's wayland driver; null when the compositor's shared
  // memory cannot be had.
  static std::unique_ptr<WaylandPresenter> attach(SDL_Window* window, ScaleMode mode);
  ~WaylandPresenter();
  WaylandPresenter(const WaylandPresenter&) = delete;
  WaylandPresenter& operator=(const WaylandPresenter&) = delete;

  // Returns false when nothing could be shown now (both buffers still with the compositor, or
  // no memory for them); the caller tries again.
  bool present(SDL_Window* window, Screen& screen, bool everything);

 private:
  struct Buffer {
    wl_buffer* handle = nullptr;
    uint32_t* pixels = nullptr;
    bool busy = false;  // with the compositor until it lets go
    bool blank = true;  // to be drawn whole, black around the picture
    PixelArea stale{};  // what was shown through the other buffer since this one was drawn
  };

  WaylandPresenter(wl_display* display, wl_surface* surface, ScaleMode mode);
  bool bind_shared_memory();
  bool make_buffers(int width, int height);
  void drop_buffers();
  static void on_release(void* data, wl_buffer* buffer);
  static void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                        uint32_t version);
  static void on_global_remove(void* data, wl_registry* registry, uint32_t name);

  wl_display* display_;
  wl_surface* surface_;
  ScaleMode mode_;
  wl_event_queue* queue_ = nullptr;
  wl_display* display_on_queue_ = nullptr;  // a wrapper of the display on the private queue
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  std::array<Buffer, 2> buffers_{};
  void* memory_ = nullptr;
  size_t memory_bytes_ = 0;
  int width_ = 0;
  int height_ = 0;
  PictureScaler scaler_;
};

}  // namespace vorella
