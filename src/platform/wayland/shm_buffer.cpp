/*
 * Makes a picture buffer that client and compositor share: make maps memory, wraps it in a pool
 * and cuts one buffer covering all of it. hand_over marks the buffer held, and on_release clears
 * the mark when the compositor's release event is dispatched.
 */
#include "platform/wayland/shm_buffer.h"

#include <wayland-client.h>

#include <cstdint>

#include "platform/wayland/listener.h"

namespace vorella {

std::unique_ptr<ShmBuffer> ShmBuffer::make(wl_shm* shm, int width, int height,
                                           std::string& reason) {
  const size_t stride = static_cast<size_t>(width) * 4;
  const size_t bytes = stride * static_cast<size_t>(height);
  // The pool size and the stride are passed as int32_t, so the casts below rely on this bound.
  if (bytes > static_cast<size_t>(INT32_MAX)) {
    reason = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
             " needs more shared memory than Wayland can pass";
    return nullptr;
  }
  auto memory = SharedMemory::make("vorella-picture", bytes, reason);
  if (memory == nullptr) return nullptr;
  // Taken now because the next statement moves memory away.
  const int descriptor = memory->descriptor();
  std::unique_ptr<ShmBuffer> buffer(new ShmBuffer(std::move(memory), width, height));
  wl_shm_pool* pool = wl_shm_create_pool(shm, descriptor, static_cast<int32_t>(bytes));
  buffer->handle_ = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride),
                                              WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the pool's memory on the compositor's side.
  wl_shm_pool_destroy(pool);
  // The listener keeps the object's raw address, which stays the same when the unique_ptr is
  // returned.
  wl_buffer_add_listener(buffer->handle_, listener_of<wl_buffer_listener>([](auto& listener) {
                           listener.release = &ShmBuffer::on_release;
                         }),
                         buffer.get());
  return buffer;
}

// Runs before memory_ is freed, and no release event can reach the object once its proxy is
// destroyed.
ShmBuffer::~ShmBuffer() {
  if (handle_ != nullptr) wl_buffer_destroy(handle_);
}

void ShmBuffer::on_release(void* data, wl_buffer*) {
  static_cast<ShmBuffer*>(data)->held_ = false;
}

}  // namespace vorella
