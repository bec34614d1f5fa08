#pragma once

#include <string>

namespace vorella {

// What failed, with SDL's own words for it where SDL has any.
std::string sdl_reason(const std::string& what);

}  // namespace vorella
