#pragma once

#include <string_view>

#include "device/device.h"

namespace vorella {

inline constexpr std::string_view title_text = " Vorella";
inline constexpr std::string_view notice_text = "Copyright 2026 Vorella developers";
inline constexpr std::string_view key_line_text =
    "For information, press [ F1 ]   To exit program, press [ Esc ]";

// Opens the screen and shows the title on dark blue for two seconds by the clock.
void show_title(Device& device);

}  // namespace vorella
