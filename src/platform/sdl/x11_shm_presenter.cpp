#include "platform/sdl/x11_shm_presenter.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/end_signal.h"
#include "device/picture/present_area.h"
#include "machine/palette_colour.h"
#include "platform/posix/shared_memory.h"
#include "platform/sdl/x11_display.h"

namespace vorella {

namespace {

// Two images take turns: while the server copies one, the next band is scaled into the other.
constexpr size_t ring_size = 2;
// Each image holds as many rows of the picture as fit (22 at 1920 x 1080, 11 at 4K), up to a
// number that an image's height in the protocol (16 bits) holds with room to spare.
constexpr size_t image_bytes = 128 * 1024;
constexpr size_t max_image_rows = 1024;

// A channel's place in a pixel: 8 bits from `shift` on, or -1 where the mask is not that.
int shift_of(unsigned long mask) {
  if (mask == 0) return -1;
  const int shift = std::countr_zero(mask);
  return (mask >> shift) == 0xFFu && shift <= 24 ? shift : -1;
}

// Only a display of this machine can attach this process's memory; a segment id sent to
// another machine's server would name whatever segment has that id there.
bool is_local(const char* display_name) {
  return display_name != nullptr &&
         (display_name[0] == ':' || std::strncmp(display_name, "unix:", 5) == 0);
}

}  // namespace

struct X11ShmPresenter::Connection {
  struct Slot {
    XImage* image = nullptr;
    bool busy = false;         // the server may still be reading it
    unsigned long serial = 0;  // of the request that sent it
  };

  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  int red_shift = 0;
  int green_shift = 0;
  int blue_shift = 0;
  uint32_t opaque = 0;  // the alpha bits of a 32-bit deep window
  int completion_type = 0;
  std::unique_ptr<SystemVSharedMemory> memory;
  XShmSegmentInfo segment{};
  bool attached = false;
  GC gc = nullptr;
  std::array<Slot, ring_size> slots{};
  int image_width = 0;
  int image_rows = 0;
  size_t next_slot = 0;

  ~Connection() {
    drop_images();
    if (gc != nullptr) XFreeGC(display, gc);
    // The server keeps its own mapping until it detaches: a copy still under way is not cut.
    if (attached) XShmDetach(display, &segment);
    XFlush(display);
  }

  uint32_t pixel(Rgb8 colour) const {
    return uint32_t{colour.red} << red_shift | uint32_t{colour.green} << green_shift |
           uint32_t{colour.blue} << blue_shift | opaque;
  }

  void drop_images() {
    for (Slot& slot : slots) {
      if (slot.image != nullptr) XDestroyImage(slot.image);  // the memory is not its own
      slot.image = nullptr;
    }
  }

  // Images as wide as the picture, made again only when its width changes.
  bool fit_images(int width) {
    if (width == image_width && slots[0].image != nullptr) return true;
    // The server is done with every image before their rows change places.
    for (Slot& slot : slots)
      if (!wait_until_free(slot)) return false;
    drop_images();
    image_width = 0;
    image_rows =
        static_cast<int>(std::min(image_bytes / (static_cast<size_t>(width) * 4), max_image_rows));
    for (size_t i = 0; i < slots.size(); ++i) {
      char* data = static_cast<char*>(memory->data()) + i * image_bytes;
      slots[i].image =
          XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, data, &segment,
                          static_cast<unsigned>(width), static_cast<unsigned>(image_rows));
      if (slots[i].image == nullptr) return false;
    }
    image_width = width;
    return true;
  }

  // Marks free the images whose completion the server has sent.
  void take_completions() {
    XEvent event;
    while (XCheckTypedEvent(display, completion_type, &event)) {
      const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
      if (done.shmseg != segment.shmseg) continue;
      const size_t slot = done.offset / image_bytes;
      if (slot < slots.size()) slots[slot].busy = false;
    }
  }

  // Waits until the server is done with an image; false when the show is ending first (an
  // end signal, the window gone).
  bool wait_until_free(Slot& slot) {
    while (slot.busy) {
      take_completions();
      if (!slot.busy) break;
      // A refused request (the window gone) sends no completion: once the server has answered
      // anything after it, the image is free.
      if (static_cast<long>(LastKnownRequestProcessed(display) - slot.serial) >= 0) {
        slot.busy = false;
        break;
      }
      if (pending_end_signal() != 0 || window_was_lost()) return false;
      XFlush(display);
      x11_wait_for_input(display, 100);
      XEventsQueued(display, QueuedAfterReading);  // a refusal reaches the error handler here
    }
    return true;
  }
};

std::unique_ptr<X11ShmPresenter> X11ShmPresenter::attach(SDL_Window* window, ScaleMode mode,
                                                         std::string& reason) {
  const auto x11 = x11_window_of(window);
  if (!x11) {
    reason = "the window is not an X11 one";
    return nullptr;
  }
  auto x = std::make_unique<Connection>();
  x->display = static_cast<Display*>(x11->display);
  x->window = x11->window;
  if (!is_local(DisplayString(x->display))) {
    reason = std::string("the X display ") + DisplayString(x->display) + " is not this machine's";
    return nullptr;
  }
  int major = 0;
  int minor = 0;
  Bool pixmaps = False;
  if (!XShmQueryVersion(x->display, &major, &minor, &pixmaps)) {
    reason = "the X server has no MIT-SHM extension";
    return nullptr;
  }
  XWindowAttributes attributes{};
  // Pixels that are the colour itself: true colour, or direct colour (SDL's own windows, whose
  // colour map SDL fills with straight ramps), written alike as SDL's window surface would.
  if (XGetWindowAttributes(x->display, x->window, &attributes) == 0 ||
      attributes.c_class != InputOutput ||
      (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor)) {
    reason = "the window's pixels are not colour values";
    return nullptr;
  }
  x->visual = attributes.visual;
  x->depth = attributes.depth;
  x->red_shift = shift_of(x->visual->red_mask);
  x->green_shift = shift_of(x->visual->green_mask);
  x->blue_shift = shift_of(x->visual->blue_mask);
  if (x->red_shift < 0 || x->green_shift < 0 || x->blue_shift < 0) {
    reason = "the window's colours are not 8 bits a channel";
    return nullptr;
  }
  if (x->depth == 32)
    x->opaque =
        ~static_cast<uint32_t>(x->visual->red_mask | x->visual->green_mask | x->visual->blue_mask);
  x->memory = SystemVSharedMemory::make(ring_size * image_bytes, reason);
  if (x->memory == nullptr) return nullptr;
  x->segment.shmid = x->memory->id();
  x->segment.shmaddr = static_cast<char*>(x->memory->data());
  x->segment.readOnly = True;  // the server only reads the images
  // The server's pixels for the window's depth: 32 bits in this machine's byte order.
  XImage* probe = XShmCreateImage(x->display, x->visual, static_cast<unsigned>(x->depth), ZPixmap,
                                  x->segment.shmaddr, &x->segment, 1, 1);
  if (probe == nullptr) {
    reason = "XShmCreateImage cannot make an image";
    return nullptr;
  }
  const bool native =
      probe->bits_per_pixel == 32 &&
      probe->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
  XDestroyImage(probe);
  if (!native) {
    reason = "the X server's pixels are not 32 bits in this machine's order";
    return nullptr;
  }
  if (auto refused = x11_refusal_of(x->display, [&] { XShmAttach(x->display, &x->segment); })) {
    reason = "the X server does not attach shared memory: " + *refused;
    return nullptr;
  }
  x->attached = true;
  x->completion_type = XShmGetEventBase(x->display) + ShmCompletion;
  x->gc = XCreateGC(x->display, x->window, 0, nullptr);
  XSetForeground(x->display, x->gc, x->pixel({0, 0, 0}));
  return std::unique_ptr<X11ShmPresenter>(new X11ShmPresenter(window, mode, std::move(x)));
}

X11ShmPresenter::X11ShmPresenter(SDL_Window* window, ScaleMode mode, std::unique_ptr<Connection> x)
    : window_(window), mode_(mode), x_(std::move(x)) {}

X11ShmPresenter::~X11ShmPresenter() = default;

PresentOutcome X11ShmPresenter::present(Screen& screen, bool everything) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  // A new or resized window holds nothing of the picture yet: all of it is drawn.
  if (width != shown_width_ || height != shown_height_) everything = true;
  scaler_.set_layout(layout_picture(width, height, mode_));
  const PictureLayout picture = scaler_.layout();
  Connection& x = *x_;
  if (everything) {
    const PictureBars found = bars_beside(picture, width, height);
    std::array<XRectangle, 4> bars{};
    for (int i = 0; i < found.count; ++i) {
      const PictureLayout& bar = found.bars[static_cast<size_t>(i)];
      bars[static_cast<size_t>(i)] = {static_cast<short>(bar.x), static_cast<short>(bar.y),
                                      static_cast<unsigned short>(bar.width),
                                      static_cast<unsigned short>(bar.height)};
    }
    if (found.count > 0) XFillRectangles(x.display, x.window, x.gc, bars.data(), found.count);
  }
  const PixelArea area = everything ? whole_picture_area : area_to_present(screen);
  const PictureLayout reached = scaler_.target_area(area);
  const int top = std::max(reached.y, 0);
  const int bottom = std::min(reached.y + reached.height, height);
  if (!reached.empty() && top < bottom) {
    if (!x.fit_images(picture.width)) {
      if (pending_end_signal() != 0 || window_was_lost()) return PresentOutcome::not_now();
      return PresentOutcome::broken("XShmCreateImage cannot make an image " +
                                    std::to_string(picture.width) + " pixels wide");
    }
    const PictureScaler::Colours colours =
        colour_table(screen.palette, [&](Rgb8 colour) { return x.pixel(colour); });
    for (int band_top = top; band_top < bottom; band_top += x.image_rows) {
      Connection::Slot& slot = x.slots[x.next_slot];
      // Ending first: the next service ends the show.
      if (!x.wait_until_free(slot)) return PresentOutcome::not_now();
      const PixelTarget target{reinterpret_cast<uint32_t*>(slot.image->data),
                               x.image_width,
                               x.image_rows,
                               slot.image->bytes_per_line,
                               picture.x,
                               band_top};
      const PictureLayout drawn =
          scaler_.draw(screen.pixels, colours, area, target, {band_top, band_top + x.image_rows});
      if (drawn.empty()) continue;
      slot.serial = NextRequest(x.display);
      XShmPutImage(x.display, x.window, x.gc, slot.image, drawn.x - picture.x, drawn.y - band_top,
                   drawn.x, drawn.y, static_cast<unsigned>(drawn.width),
                   static_cast<unsigned>(drawn.height), True);
      slot.busy = true;
      XFlush(x.display);  // the server copies this band while the next is scaled
      x.next_slot = (x.next_slot + 1) % x.slots.size();
    }
  }
  // The last copies are waited for here, where the wait costs nothing, rather than left to wake
  // the show's next rest with their completions.
  for (Connection::Slot& slot : x.slots) x.wait_until_free(slot);
  shown_width_ = width;
  shown_height_ = height;
  screen.mark_shown();
  return PresentOutcome::shown();
}

}  // namespace vorella
