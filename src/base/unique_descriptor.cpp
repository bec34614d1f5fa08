/*
 * Closes owned descriptors, giving up ownership before a checked close so that none is closed
 * twice.
 */
#include "base/unique_descriptor.h"

#include <unistd.h>

namespace vorella {

void UniqueDescriptor::reset(int descriptor) {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = descriptor;
}

bool UniqueDescriptor::close_checked() {
  const int descriptor = release();
  return descriptor < 0 || ::close(descriptor) == 0;
}

}  // namespace vorella
