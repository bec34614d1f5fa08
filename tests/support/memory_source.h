#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vorella {

// Bytes in memory, read like a file: peek() and get() answer -1 at the end.
struct MemorySource {
  std::string_view bytes;
  size_t next = 0;
  int peek() const { return next < bytes.size() ? static_cast<uint8_t>(bytes[next]) : -1; }
  int get() { return next < bytes.size() ? static_cast<uint8_t>(bytes[next++]) : -1; }
};

}  // namespace vorella
