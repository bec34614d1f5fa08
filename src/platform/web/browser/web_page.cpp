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
  const query = window.location.search;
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
// clang-format on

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

void show_render(Screen& screen, PageView view, int exit_status, std::string_view output) {
  static RgbaPicture picture;
  picture.update(screen, true);
  page_show_render(picture.bytes(), view.one_to_one, view.scale_mode == ScaleMode::whole,
                   exit_status, output.data(), static_cast<int>(output.size()));
}

}  // namespace vorella
