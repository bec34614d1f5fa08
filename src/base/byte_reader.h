#pragma once

#include <functional>

namespace vorella {

// Bytes handed over one at a time as a run takes them: the next byte, or -1 at the end.
using ByteReader = std::function<int()>;

}  // namespace vorella
