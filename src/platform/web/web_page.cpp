#include "platform/web/web_page.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "device/picture/picture_layout.h"
#include "device/picture/rgba_colours.h"
#include "device/picture/scaled_rgba_picture.h"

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

EM_JS(void, page_show_render, (int one_to_one, int whole, int exit_status, const char* text,
                               int length),
      {
        vorellaPage.showCanvas(!!one_to_one, !!whole);
        vorellaPage.showRendered(exit_status, HEAPU8.slice(text, text + length));
      });
EM_JS(void, page_put_picture,
      (const uint8_t* rgba, int canvas_width, int canvas_height, int left, int top, int width,
       int height),
      { vorellaPage.putPicture(rgba, canvas_width, canvas_height, left, top, width, height); });
// Shows the progress and lets the browser run its waiting tasks; 1 when the visitor stopped it.
EM_ASYNC_JS(int, page_render_turn, (double rings_done, double rings_asked), {
  return await vorellaPage.renderTurn(rings_done, rings_asked);
});
// clang-format on

// A render gives the browser a turn after this long, so that the page always answers.
constexpr double render_slice_ms = 12.0;

struct PageCanvas {
  ScaledRgbaPicture picture;
  Screen* screen = nullptr;        // drawn again on a resize
  std::unique_ptr<Screen> render;  // a finished render's picture, kept for resizes
};

PageCanvas& page_canvas() {
  static PageCanvas canvas;
  return canvas;
}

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

// The canvas took a new size in device pixels.
extern "C" EMSCRIPTEN_KEEPALIVE void vorella_web_canvas_size(int width, int height) {
  PageCanvas& canvas = page_canvas();
  canvas.picture.resize(width, height);
  if (canvas.screen != nullptr) show_on_canvas(*canvas.screen, true);
}

// The picture last shown, 640 x 480 RGBA, for the page's tests; null before the first.
extern "C" EMSCRIPTEN_KEEPALIVE const uint32_t* vorella_web_picture() {
  static std::vector<uint32_t> pixels(static_cast<size_t>(screen_width) * screen_height);
  if (page_canvas().screen == nullptr) return nullptr;
  copy_rgba_picture(*page_canvas().screen, pixels.data());
  return pixels.data();
}

void show_on_canvas(Screen& screen, bool everything) {
  PageCanvas& canvas = page_canvas();
  canvas.screen = &screen;
  for (const PictureLayout& area : canvas.picture.update(screen, everything))
    page_put_picture(canvas.picture.bytes(), canvas.picture.width(), canvas.picture.height(),
                     area.x, area.y, area.width, area.height);
}

void forget_canvas_screen() {
  page_canvas().screen = nullptr;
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
  PageCanvas& canvas = page_canvas();
  canvas.render = std::make_unique<Screen>(screen);
  canvas.screen = canvas.render.get();
  // Laying the canvas out draws the kept picture at its size.
  page_show_render(view.one_to_one, view.scale_mode == ScaleMode::whole, exit_status, output.data(),
                   static_cast<int>(output.size()));
}

}  // namespace vorella
