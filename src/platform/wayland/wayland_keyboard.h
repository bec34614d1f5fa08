#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/keyboard_state.h"
#include "platform/wayland/key_repeat.h"

struct wl_keyboard;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_surface;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace vorella {

// The seat's keyboard, read through xkbcommon from the keymap the compositor sends, with key
// repeat at the compositor's pace; and its pointer, hidden over the window. Key events are
// kept here as they arrive (inside the connection's dispatch, which must not throw) until the
// platform hands them to the keyboard.
class WaylandKeyboard {
 public:
  // Binds the seat global of that name (0: none) at that version.
  WaylandKeyboard(wl_registry* registry, uint32_t seat_name, uint32_t seat_version);
  ~WaylandKeyboard();
  WaylandKeyboard(const WaylandKeyboard&) = delete;
  WaylandKeyboard& operator=(const WaylandKeyboard&) = delete;

  // The keys that went down since the last call, repeats due by now included, into the
  // keyboard.
  void deliver(KeyboardState& keyboard, int64_t now_us);
  // When the next repeat falls due, while a key is held.
  std::optional<int64_t> next_repeat_us() const { return repeat_.next_due_us(); }

 private:
  struct Listeners;
  void set_capabilities(uint32_t capabilities);
  void take_keymap(uint32_t format, int32_t descriptor, uint32_t size);
  void key(uint32_t key, uint32_t state);
  KeyEvent meaning_of(uint32_t keycode) const;
  void drop_keymap();

  wl_seat* seat_ = nullptr;
  uint32_t seat_version_;
  wl_keyboard* keyboard_ = nullptr;
  wl_pointer* pointer_ = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  KeyRepeat repeat_;
  std::vector<KeyEvent> pending_;
};

}  // namespace vorella
