/*
 * Adds SDL's last error text, where there is any, to a message, and swaps SDL's log output for a
 * function that discards it.
 */
#include "platform/sdl/sdl_reason.h"

#include <SDL.h>

namespace vorella {

std::string sdl_reason(const std::string& what) {
  std::string reason = what;
  const char* error = SDL_GetError();
  if (error != nullptr && *error != '\0') reason += std::string(": ") + error;
  return reason;
}

void quiet_sdl_log() {
  SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
}

}  // namespace vorella
