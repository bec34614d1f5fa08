#pragma once

#include <string>

namespace vorella {

// What failed, with SDL's own words for it where SDL has any.
std::string sdl_reason(const std::string& what);

// SDL's log lines (SDL 3 writes some even where nothing fails, the disk audio driver one at
// every start) would join the program's one error line on standard error; what fails reaches
// that line through SDL_GetError instead. Called before SDL starts anything.
void quiet_sdl_log();

}  // namespace vorella
