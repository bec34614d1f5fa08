#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/screen.h"
#include "platform/web/page_query.h"
#include "platform/web/web_platform.h"

namespace vorella {

// The query of the page's address as the browser has it ("?time=…&rings=…").
std::string page_query_text();

// How the query asks the picture to be shown: scale=1 one to one, scale=whole whole multiples.
PageView page_view_from(const PageQuery& query);

// The page's canvas, of the picture's size on the page in device pixels: shows what changed
// on the screen since it was last shown (everything when asked), scaled as the desktop scales
// it. The screen is drawn again when the canvas changes size, until it is forgotten.
void show_on_canvas(Screen& screen, bool everything);
void forget_canvas_screen();

// Called as a render goes: once it has run a slice, shows its progress and gives the browser a
// turn. Returns false when the visitor has stopped the render.
bool page_render_turn_taken(int64_t rings_done, int64_t rings_asked);

// A finished render: its picture left on the canvas, its exit status and console output kept
// for the page.
void show_render(Screen& screen, PageView view, int exit_status, std::string_view output);

}  // namespace vorella
