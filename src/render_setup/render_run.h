#pragma once

#include "base/byte_reader.h"
#include "platform/virtual/virtual_platform.h"
#include "render_setup/render_options.h"

namespace vorella {

// Sets the virtual platform up for a render: the clock from the options, and the key script's
// bytes played as typed keys (or, for --rings, that many key polls). vorella-render and the web
// page's render mode both run the show this way, so that the same arguments give the same
// picture.
void prepare_render_platform(VirtualPlatform& platform, const RenderOptions& options,
                             ByteReader key_script);

}  // namespace vorella
