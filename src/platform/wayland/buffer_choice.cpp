/*
 * Picks the first free buffer, else a new one while fewer than two exist, else a wait; one held
 * buffer gives make at index 1.
 */
#include "platform/wayland/buffer_choice.h"

namespace vorella {

BufferChoice choose_buffer(std::span<const bool> held) {
  for (size_t i = 0; i < held.size(); ++i)
    if (!held[i]) return {BufferChoice::Kind::use, i};
  if (held.size() < BufferChoice::most_buffers) return {BufferChoice::Kind::make, held.size()};
  return {BufferChoice::Kind::wait, 0};
}

}  // namespace vorella
