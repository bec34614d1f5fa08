#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/posix/shared_memory.h"

struct wl_buffer;
struct wl_shm;

namespace vorella {

// One wl_shm buffer of 32-bit pixels in memory of its own, so that it goes with its memory
// when it is dropped.
class ShmBuffer {
 public:
  // The buffer, or null with the reason.
  static std::unique_ptr<ShmBuffer> make(wl_shm* shm, int width, int height, std::string& reason);
  ~ShmBuffer();
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* handle() const { return handle_; }
  uint32_t* pixels() const { return static_cast<uint32_t*>(memory_->data()); }
  int width() const { return width_; }
  int height() const { return height_; }
  // With the compositor from its attaching until it lets go.
  bool held() const { return held_; }
  void hand_over() { held_ = true; }

 private:
  ShmBuffer(std::unique_ptr<SharedMemory> memory, int width, int height)
      : memory_(std::move(memory)), width_(width), height_(height) {}
  static void on_release(void* data, wl_buffer* buffer);

  std::unique_ptr<SharedMemory> memory_;
  wl_buffer* handle_ = nullptr;
  int width_;
  int height_;
  bool held_ = false;
};

}  // namespace vorella
