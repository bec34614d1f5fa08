#include "platform/web/browser/web_page.h"

#include <emscripten.h>

#include <cstdlib>

#include "device/picture/picture_layout.h"
#include "device/picture/rgba_picture.h"

namespace vorella {

namespace {

// JavaScript inside, kept as written:
// clang-format off
EM_JS(char*, page_query_copy, (), {
  // Parameters after "#" never reach the server, so a key script of any length can be given.
  const query = window.location.search + '&' + window.location.hash.slice(1);
  const size = lengthBytesUTF8(query) + 1;
  const copy = _malloc(size);
  stringToUTF8(query, copy, size);
  return copy;
});

EM_JS(void, page_show_render,
      (const uint8_t* rgba, int one_to_one, int whole, int exit_status, const char* text,
       int length),
      {
        vorellaPage.showCanvas(!!one_to_one, !!whole);
        vorellaPage.putPicture(rgba, 0, 0, 640, 480);
        vorellaPage.showRendered(exit_status, HEAPU8.slice(text, text + length));
      });
// Shows the progress and lets the browser run its waiting tasks; 1 when the visitor stopped it.
EM_ASYNC_JS(int, page_render_turn, (double rings_done, double rings_asked), {
  return await vorellaPage.renderTurn(rings_done, rings_asked);
});
// clang-format on

// A render gives the browser a turn after this long, so that the page always answers.
constexpr double render_slice_ms = 12.0;

}  // namespace

// The picture's rectangle on a page of the given size in device pixels: x, y, width, height.
extern "C" EMSCRIPTEN_KEEPALIVE const int* vorella_web_layout(int width, int height, int whole) {
  static int rectangle[4];
  const PictureLayout layout =
      layout_picture(width, height, whole != 0 ? ScaleMode::whole : ScaleMode::fill);
  rectangle[0] = layout.x;
  rectangle[1] = layout.y;
  rectangle[2] = layout.width;
  rectangle[3] = layout.height;
  return rectangle;
}

std::string page_query_text() {
  char* copy = page_query_copy();
  std::string query(copy);
  std::free(copy);
  return query;
}

PageView page_view_from(const PageQuery& query) {
  const auto scale = query.value("scale");
  PageView view;
  view.one_to_one = scale == "1";
  view.scale_mode = scale_mode_from(scale ? scale->c_str() : nullptr);
  return view;
}

bool page_render_turn_taken(int64_t rings_done, int64_t rings_asked) {
  static double slice_start_ms = emscripten_get_now();
  if (emscripten_get_now() - slice_start_ms < render_slice_ms) return true;
  const bool stopped =
      page_render_turn(static_cast<double>(rings_done), static_cast<double>(rings_asked)) != 0;
  slice_start_ms = emscripten_get_now();
  return !stopped;
}

void show_render(Screen& screen, PageView view, int exit_status, std::string_view output) {
  static RgbaPicture picture;
  picture.update(screen, true);
  page_show_render(picture.bytes(), view.one_to_one, view.scale_mode == ScaleMode::whole,
                   exit_status, output.data(), static_cast<int>(output.size()));
}

}  // namespace vorella
