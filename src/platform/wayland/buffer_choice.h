#pragma once

#include <cstddef>
#include <span>

namespace vorella {

// Which shared-memory buffer the next picture goes into. Most compositors let go of a buffer
// as soon as they have copied it, so one is enough; a second is made only while the compositor
// still holds the first, and no more than two ever exist.
struct BufferChoice {
  static constexpr size_t most_buffers = 2;
  enum class Kind { use, make, wait } kind = Kind::wait;
  size_t index = 0;  // for use: the free buffer; for make: the new one's place
  bool operator==(const BufferChoice&) const = default;
};

// held: per existing buffer, whether the compositor still has it.
BufferChoice choose_buffer(std::span<const bool> held);

}  // namespace vorella
