#pragma once

#include <string_view>

#include "device/virtual/virtual_platform.h"
#include "render_options.h"

namespace vorella {

// Sets the virtual platform up for a render: the clock from the options, and the key script's
// bytes as the keys (or, for --rings, one ring a key). vorella-render and the web page's render
// mode both run the show this way, so that the same arguments give the same picture.
void prepare_render_platform(VirtualPlatform& platform, const RenderOptions& options,
                             std::string_view key_script);

}  // namespace vorella
