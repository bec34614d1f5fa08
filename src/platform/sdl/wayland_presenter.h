#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "device/picture/buffer_damage.h"
#include "device/picture/picture_layout.h"
#include "device/picture/picture_scaler.h"
#include "device/picture/presenter.h"
#include "machine/screen.h"
#include "platform/posix/shared_memory.h"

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
// take turns, so only what changed is drawn and sent.
class WaylandPresenter : public Presenter {
 public:
  // The presenter for a window of SDL's wayland driver; null with the reason when the
  // compositor's shared memory cannot be had.
  static std::unique_ptr<WaylandPresenter> attach(SDL_Window* window, ScaleMode mode,
                                                  std::string& reason);
  ~WaylandPresenter() override;
  WaylandPresenter(const WaylandPresenter&) = delete;
  WaylandPresenter& operator=(const WaylandPresenter&) = delete;

  PresentOutcome present(Screen& screen, bool everything) override;

 private:
  struct Buffer {
    wl_buffer* handle = nullptr;
    uint32_t* pixels = nullptr;
    bool busy = false;  // with the compositor until it lets go
  };

  WaylandPresenter(SDL_Window* window, wl_display* display, wl_surface* surface, ScaleMode mode);
  bool bind_shared_memory();
  // Empty when the buffers are made, else why not.
  std::string make_buffers(int width, int height);
  void drop_buffers();
  void show(const Buffer& buffer, const PictureLayout& damage);
  static void on_release(void* data, wl_buffer* buffer);
  static void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                        uint32_t version);
  static void on_global_remove(void* data, wl_registry* registry, uint32_t name);

  SDL_Window* window_;
  wl_display* display_;
  wl_surface* surface_;
  ScaleMode mode_;
  wl_event_queue* queue_ = nullptr;
  wl_display* display_on_queue_ = nullptr;  // a wrapper of the display on the private queue
  wl_registry* registry_ = nullptr;
  wl_shm* shm_ = nullptr;
  std::array<Buffer, TwoBufferDamage::buffer_count> buffers_{};
  TwoBufferDamage damage_;
  std::unique_ptr<SharedMemory> memory_;
  int width_ = 0;
  int height_ = 0;
  PictureScaler scaler_;
};

}  // namespace vorella
