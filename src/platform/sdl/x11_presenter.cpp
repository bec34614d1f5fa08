#include "platform/sdl/x11_presenter.h"

#include <SDL.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <xcb/shm.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "base/end_signal.h"
#include "device/picture/present_area.h"
#include "platform/posix/shared_memory.h"
#include "platform/sdl/x11_display.h"
#include "platform/sdl/x11_pixel_format.h"

namespace vorella {

namespace {

// Two images take turns: while the server copies one, the next band is scaled into the other.
constexpr size_t ring_size = 2;
// Each image holds as many rows of the picture as fit (22 at 1920 x 1080, 11 at 4K), up to a
// number that an image's height in the protocol (16 bits) holds with room to spare; but always
// one row.
constexpr size_t image_bytes = 128 * 1024;
constexpr size_t max_image_rows = 1024;
// An image's room: one row of the widest window X allows, 65535 pixels of 4 bytes, fits.
constexpr size_t slot_bytes = 256 * 1024;
// A request draws from window coordinates of 16 bits, signed; its width and height reach on.
constexpr int farthest_start = std::numeric_limits<int16_t>::max();
constexpr int longest_side = std::numeric_limits<uint16_t>::max();

constexpr int native_byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;

// Only a connection over a local socket can hand the server a memory file; TCP never shares
// memory, even with a server on this machine.
bool over_local_socket(Display* display) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return ::getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) ==
             0 &&
         address.ss_family == AF_UNIX;
}

// Whether the server maps memory files that it is handed (MIT-SHM 1.2). Asked through XCB,
// which, unlike Xlib's MIT-SHM calls, writes nothing to standard error when it is missing.
bool takes_memory_files(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shm_id);
  if (extension == nullptr || extension->present == 0) return false;
  xcb_shm_query_version_reply_t* version =
      xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
  if (version == nullptr) return false;
  const bool takes =
      version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2);
  std::free(version);
  return takes;
}

// The bits that a pixel of the depth takes in an image, or 0.
int bits_per_pixel_of(Display* display, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int bits = 0;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  if (formats != nullptr) XFree(formats);
  return bits;
}

// A rectangle as the protocol holds it: one that starts past its reach starts at the last
// place it reaches instead, and what that covers beyond the rectangle is drawn over after it.
XRectangle reachable(const PictureLayout& area) {
  const int left = std::min(area.x, farthest_start);
  const int top = std::min(area.y, farthest_start);
  return {static_cast<short>(left), static_cast<short>(top),
          static_cast<unsigned short>(std::min(area.x + area.width - left, longest_side)),
          static_cast<unsigned short>(std::min(area.y + area.height - top, longest_side))};
}

}  // namespace

struct X11Presenter::Connection {
  struct Slot {
    XImage* image = nullptr;
    bool busy = false;         // the server may still be reading it
    unsigned long serial = 0;  // of the request that sent it
  };

  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  std::optional<X11PixelFormat> format;
  int completion_type = 0;
  // The images' memory: a memory file the server maps too, or this process's own, whose images
  // go in the requests.
  std::unique_ptr<SharedMemory> shared;
  std::unique_ptr<uint32_t[]> own;
  XShmSegmentInfo segment{};
  // A band as the scaler writes it, where pixels of 16 bits are packed from it.
  std::unique_ptr<uint32_t[]> scaled;
  GC gc = nullptr;
  std::array<Slot, ring_size> slots{};
  int image_width = 0;
  int image_rows = 0;
  size_t next_slot = 0;

  ~Connection() {
    drop_images();
    if (gc != nullptr) XFreeGC(display, gc);
    // The server keeps its own mapping until it detaches: a copy still under way is not cut.
    if (shared != nullptr) XShmDetach(display, &segment);
    XFlush(display);
  }

  char* slot_memory(size_t slot) {
    char* memory =
        shared != nullptr ? static_cast<char*>(shared->data()) : reinterpret_cast<char*>(own.get());
    return memory + slot * slot_bytes;
  }

  // Maps a memory file into the server where it can take one; elsewhere the images stay in
  // this process's memory. A segment named by an id is never used: in another IPC namespace
  // the server would find someone else's segment by it.
  void share_memory() {
    auto* connection = XGetXCBConnection(display);
    std::string reason;
    if (!over_local_socket(display) || ImageByteOrder(display) != native_byte_order ||
        !takes_memory_files(connection))
      return;
    auto memory = SharedMemory::make("vorella-x11", ring_size * slot_bytes, reason);
    if (memory == nullptr) return;
    const int handed = ::fcntl(memory->descriptor(), F_DUPFD_CLOEXEC, 0);  // XCB closes it
    if (handed < 0) return;
    const xcb_shm_seg_t segment_id = xcb_generate_id(connection);
    if (x11_refusal_of(display, [&] { xcb_shm_attach_fd(connection, segment_id, handed, 1); }))
      return;
    segment.shmseg = segment_id;
    segment.shmid = -1;
    segment.shmaddr = static_cast<char*>(memory->data());
    segment.readOnly = True;  // the server only reads the images
    shared = std::move(memory);
    completion_type = XShmGetEventBase(display) + ShmCompletion;
  }

  void drop_images() {
    for (Slot& slot : slots) {
      if (slot.image == nullptr) continue;
      slot.image->data = nullptr;  // the memory is not the image's own
      XDestroyImage(slot.image);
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
    const int bits = format->bits_per_pixel();
    const auto row_bytes = static_cast<size_t>((width * bits + 31) / 32 * 4);
    image_rows = static_cast<int>(std::clamp(image_bytes / row_bytes, size_t{1}, max_image_rows));
    for (size_t i = 0; i < slots.size(); ++i) {
      const auto columns = static_cast<unsigned>(width);
      const auto rows = static_cast<unsigned>(image_rows);
      slots[i].image =
          shared != nullptr
              ? XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap,
                                slot_memory(i), &segment, columns, rows)
              : XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                             slot_memory(i), columns, rows, 32, static_cast<int>(row_bytes));
      if (slots[i].image == nullptr) return false;
      slots[i].image->byte_order = native_byte_order;  // Xlib turns it round where it must
    }
    if (bits == 16)
      scaled = std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(width) *
                                                          static_cast<size_t>(image_rows));
    image_width = width;
    return true;
  }

  // Marks free the images whose completion the server has sent.
  void take_completions() {
    XEvent event;
    while (XCheckTypedEvent(display, completion_type, &event)) {
      const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
      if (done.shmseg != segment.shmseg) continue;
      const size_t slot = done.offset / slot_bytes;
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

  // Sends the part of an image that was drawn; a shared one is busy until the server is done.
  void send(Slot& slot, int image_x, int image_y, const PictureLayout& drawn) {
    const auto width = static_cast<unsigned>(drawn.width);
    const auto height = static_cast<unsigned>(drawn.height);
    if (shared != nullptr) {
      slot.serial = NextRequest(display);
      XShmPutImage(display, window, gc, slot.image, image_x, image_y, drawn.x, drawn.y, width,
                   height, True);
      slot.busy = true;
    } else {
      XPutImage(display, window, gc, slot.image, image_x, image_y, drawn.x, drawn.y, width, height);
    }
    XFlush(display);  // the server copies this band while the next is scaled
  }
};

std::unique_ptr<X11Presenter> X11Presenter::attach(SDL_Window* window, ScaleMode mode,
                                                   std::string& reason) {
  const auto x11 = x11_window_of(window);
  if (!x11) {
    reason = "the window is not an X11 one";
    return nullptr;
  }
  auto x = std::make_unique<Connection>();
  x->display = static_cast<Display*>(x11->display);
  x->window = x11->window;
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
  x->format = X11PixelFormat::of(x->visual->red_mask, x->visual->green_mask, x->visual->blue_mask,
                                 x->depth, bits_per_pixel_of(x->display, x->depth));
  if (!x->format) {
    reason = "the window's pixels are not 16 or 32 bits of colour channels 1 to 16 bits wide";
    return nullptr;
  }
  x->share_memory();
  if (x->shared == nullptr)
    x->own = std::make_unique_for_overwrite<uint32_t[]>(ring_size * slot_bytes / 4);
  x->gc = XCreateGC(x->display, x->window, 0, nullptr);
  XSetForeground(x->display, x->gc, x->format->pixel({0, 0, 0}));
  return std::unique_ptr<X11Presenter>(new X11Presenter(window, mode, std::move(x)));
}

X11Presenter::X11Presenter(SDL_Window* window, ScaleMode mode, std::unique_ptr<Connection> x)
    : window_(window), mode_(mode), x_(std::move(x)) {}

X11Presenter::~X11Presenter() = default;

PresentOutcome X11Presenter::present(Screen& screen, bool everything) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  // A new or resized window holds nothing of the picture yet: all of it is drawn.
  if (width != shown_width_ || height != shown_height_) everything = true;
  scaler_.set_layout(layout_picture(width, height, mode_));
  const PictureLayout picture = scaler_.layout();
  // Each band is a request of its own, which cannot start past the protocol's reach.
  if (picture.y + picture.height - 1 > farthest_start)
    return PresentOutcome::broken("the picture in a window " + std::to_string(width) + " x " +
                                  std::to_string(height) + " reaches past row " +
                                  std::to_string(farthest_start) + ", where X cannot draw");
  Connection& x = *x_;
  if (everything) {
    const PictureBars found = bars_beside(picture, width, height);
    std::array<XRectangle, 4> bars{};
    for (int i = 0; i < found.count; ++i)
      bars[static_cast<size_t>(i)] = reachable(found.bars[static_cast<size_t>(i)]);
    if (found.count > 0) XFillRectangles(x.display, x.window, x.gc, bars.data(), found.count);
  }
  PixelArea area = everything ? whole_picture_area : area_to_present(screen);
  PictureLayout reached = scaler_.target_area(area);
  // Columns past the protocol's reach are sent with the picture's from its left edge, which
  // always lies within it.
  if (!reached.empty() && reached.x > farthest_start) {
    area.left = 0;
    reached = scaler_.target_area(area);
  }
  const int top = std::max(reached.y, 0);
  const int bottom = std::min(reached.y + reached.height, height);
  if (!reached.empty() && top < bottom) {
    if (!x.fit_images(picture.width)) {
      if (pending_end_signal() != 0 || window_was_lost()) return PresentOutcome::not_now();
      return PresentOutcome::broken("XCreateImage cannot make an image " +
                                    std::to_string(picture.width) + " pixels wide");
    }
    const X11PixelFormat& format = *x.format;
    const PictureScaler::Colours colours =
        colour_table(screen.palette, [&](Rgb8 colour) { return format.scaled_pixel(colour); });
    for (int band_top = top; band_top < bottom; band_top += x.image_rows) {
      // Ending first: the next service ends the show. A huge picture is many bands.
      if (pending_end_signal() != 0) return PresentOutcome::not_now();
      Connection::Slot& slot = x.slots[x.next_slot];
      if (!x.wait_until_free(slot)) return PresentOutcome::not_now();
      auto* const image = reinterpret_cast<uint8_t*>(slot.image->data);
      const ptrdiff_t image_pitch = slot.image->bytes_per_line;
      uint32_t* const scaled = x.scaled ? x.scaled.get() : reinterpret_cast<uint32_t*>(image);
      const ptrdiff_t scaled_pitch = x.scaled ? ptrdiff_t{x.image_width} * 4 : image_pitch;
      const PixelTarget target{scaled,       x.image_width, x.image_rows,
                               scaled_pitch, picture.x,     band_top};
      const PictureLayout drawn =
          scaler_.draw(screen.pixels, colours, area, target, {band_top, band_top + x.image_rows});
      if (drawn.empty()) continue;
      const int image_x = drawn.x - picture.x;
      const int image_y = drawn.y - band_top;
      if (!format.scaled_as_is()) {
        for (int row = image_y; row < image_y + drawn.height; ++row)
          format.pack(scaled + row * scaled_pitch / 4 + image_x,
                      image + row * image_pitch + image_x * format.bytes_per_pixel(), drawn.width);
      }
      x.send(slot, image_x, image_y, drawn);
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
