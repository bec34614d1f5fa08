/*
 * Turns the key events of a Wayland seat into KeyEvents for a KeyboardState. The listeners pass
 * each event to the WaylandKeyboard given as their data: capabilities create or drop the keyboard,
 * a keymap supplies the xkb state that keys are read with, and presses are translated straight
 * into pending_. Nothing reaches the KeyboardState until deliver, which hands over the pending
 * presses and then the repeats that repeat_ finds due. Events arrive only while the connection
 * dispatches, so a dispatch has to come before deliver for it to see new keys.
 */
#include "platform/wayland/wayland_keyboard.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/posix/posix_clock.h"
#include "platform/wayland/listener.h"
#include "platform/wayland/wayland_keys.h"

namespace vorella {

namespace {

// Linux evdev key numbers are the keymap's keycodes less 8.
constexpr uint32_t evdev_offset = 8;
// Enough for any burst of typing between two looks; more only grows the vector.
constexpr size_t pending_room = 64;

}  // namespace

// Static functions fit the library's C callbacks, and as a nested struct they can still reach the
// private members of WaylandKeyboard.
struct WaylandKeyboard::Listeners {
  static void capabilities(void* data, wl_seat*, uint32_t capabilities) {
    static_cast<WaylandKeyboard*>(data)->set_capabilities(capabilities);
  }
  static void name(void*, wl_seat*, const char*) {}

  static void keymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    static_cast<WaylandKeyboard*>(data)->take_keymap(format, fd, size);
  }
  // The keys already down on entry are ignored, so one held while the window gains the keyboard
  // neither types nor repeats.
  static void enter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}
  // The release of the held key may go to another window, so its repeat ends here. Presses already
  // in pending_ are still delivered.
  static void leave(void* data, wl_keyboard*, uint32_t, wl_surface*) {
    static_cast<WaylandKeyboard*>(data)->repeat_.stop();
  }
  static void key(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    static_cast<WaylandKeyboard*>(data)->key(key, state);
  }
  // The event carries complete masks, not changes, so each one replaces the last. Without a keymap
  // there is no state to update.
  static void modifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                        uint32_t locked, uint32_t group) {
    auto* self = static_cast<WaylandKeyboard*>(data);
    if (self->state_ != nullptr)
      xkb_state_update_mask(self->state_, depressed, latched, locked, 0, 0, group);
  }
  static void repeat_info(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
    static_cast<WaylandKeyboard*>(data)->repeat_.set_pace(rate, delay);
  }

  // The pointer has no picture over the window: its cursor is unset at every entry.
  static void pointer_enter(void*, wl_pointer* pointer, uint32_t serial, wl_surface*, wl_fixed_t,
                            wl_fixed_t) {
    // The serial has to be the one from this entry, or the compositor ignores the request.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
  }
  static void pointer_leave(void*, wl_pointer*, uint32_t, wl_surface*) {}
  static void pointer_motion(void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {}
  static void pointer_button(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t) {}
  static void pointer_axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
};

// The listener gets this as its data, so the object must stay at its address while the seat lives.
// The keyboard and pointer are not requested here but when the seat's capabilities event arrives.
WaylandKeyboard::WaylandKeyboard(wl_registry* registry, uint32_t seat_name, uint32_t seat_version)
    : seat_version_(seat_version) {
  pending_.reserve(pending_room);
  context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (seat_name == 0) return;  // no seat: no keys but those of standard input
  seat_ = static_cast<wl_seat*>(
      wl_registry_bind(registry, seat_name, &wl_seat_interface, seat_version));
  wl_seat_add_listener(seat_, listener_of<wl_seat_listener>([](auto& listener) {
                         listener.capabilities = Listeners::capabilities;
                         listener.name = Listeners::name;
                       }),
                       this);
}

// Zero capabilities drop the keyboard and pointer by the same path as a change of seat, before the
// seat they came from. Without a seat both are null and that call does nothing with seat_.
WaylandKeyboard::~WaylandKeyboard() {
  set_capabilities(0);
  if (seat_ != nullptr) {
    seat_version_ >= WL_SEAT_RELEASE_SINCE_VERSION ? wl_seat_release(seat_)
                                                   : wl_seat_destroy(seat_);
  }
  drop_keymap();
  if (context_ != nullptr) xkb_context_unref(context_);
}

// The event gives the full set each time, so it is compared with what exists: a device is made
// only if absent and dropped only if present, and a repeated event changes nothing.
void WaylandKeyboard::set_capabilities(uint32_t capabilities) {
  // Keyboard and pointer take their version from the seat, and both gained their release request
  // in version 3, so one test serves for both.
  const bool released = seat_version_ >= WL_KEYBOARD_RELEASE_SINCE_VERSION;
  if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0 && keyboard_ == nullptr) {
    keyboard_ = wl_seat_get_keyboard(seat_);
    wl_keyboard_add_listener(keyboard_, listener_of<wl_keyboard_listener>([](auto& listener) {
                               listener.keymap = Listeners::keymap;
                               listener.enter = Listeners::enter;
                               listener.leave = Listeners::leave;
                               listener.key = Listeners::key;
                               listener.modifiers = Listeners::modifiers;
                               listener.repeat_info = Listeners::repeat_info;
                             }),
                             this);
  } else if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) == 0 && keyboard_ != nullptr) {
    released ? wl_keyboard_release(keyboard_) : wl_keyboard_destroy(keyboard_);
    keyboard_ = nullptr;
    // No release event can come from a dropped keyboard, so the held key would otherwise repeat
    // without end.
    repeat_.stop();
  }
  if ((capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && pointer_ == nullptr) {
    pointer_ = wl_seat_get_pointer(seat_);
    wl_pointer_add_listener(pointer_, listener_of<wl_pointer_listener>([](auto& listener) {
                              listener.enter = Listeners::pointer_enter;
                              listener.leave = Listeners::pointer_leave;
                              listener.motion = Listeners::pointer_motion;
                              listener.button = Listeners::pointer_button;
                              listener.axis = Listeners::pointer_axis;
                            }),
                            this);
  } else if ((capabilities & WL_SEAT_CAPABILITY_POINTER) == 0 && pointer_ != nullptr) {
    released ? wl_pointer_release(pointer_) : wl_pointer_destroy(pointer_);
    pointer_ = nullptr;
  }
}

// Clearing both pointers keeps the rule that a non-null state_ implies a non-null keymap_, which
// key relies on when it tests state_ alone.
void WaylandKeyboard::drop_keymap() {
  if (state_ != nullptr) xkb_state_unref(state_);
  if (keymap_ != nullptr) xkb_keymap_unref(keymap_);
  state_ = nullptr;
  keymap_ = nullptr;
}

// The old keymap goes first, whatever becomes of the new one: an unknown format, a failed mapping
// or text that does not parse leaves state_ null, and presses are then ignored. The descriptor is
// the receiver's to close, so it is closed on all these paths.
void WaylandKeyboard::take_keymap(uint32_t format, int32_t descriptor, uint32_t size) {
  drop_keymap();
  // The held keycode may stand for another key in the new keymap.
  repeat_.stop();
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && context_ != nullptr && size > 0) {
    void* text = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (text != MAP_FAILED) {
      // The text ends with its NUL within size.
      keymap_ = xkb_keymap_new_from_string(context_, static_cast<const char*>(text),
                                           XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
      ::munmap(text, size);
    }
    if (keymap_ != nullptr) state_ = xkb_state_new(keymap_);
  }
  ::close(descriptor);
}

// Reads the key under the modifiers and layout of this moment. Both callers make sure first that
// state_ is not null.
KeyEvent WaylandKeyboard::meaning_of(uint32_t keycode) const {
  return meaning_of_wayland_key(read_key_down(state_, keycode));
}

void WaylandKeyboard::key(uint32_t key, uint32_t state) {
  // For example, evdev key 30 is keycode 38; repeat_ and xkb are both given the shifted number.
  const uint32_t keycode = key + evdev_offset;
  if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
    // Comes before the test for a keymap, so a release always counts. It only ends a repeat and
    // queues no event.
    repeat_.release(keycode);
    return;
  }
  if (state_ == nullptr) return;  // no keymap: nothing can be read
  // Translated at the press, so a modifier released before deliver runs does not change what was
  // typed.
  pending_.push_back(meaning_of(keycode));
  // A key the keymap marks as not repeating, commonly a modifier, leaves the repeat of an earlier
  // key running. The press time is from the monotonic clock, so deliver needs its now_us from that
  // clock too.
  if (xkb_keymap_key_repeats(keymap_, keycode) != 0) repeat_.press(keycode, monotonic_clock_us());
}

// Presses go before repeats, so the first press of a key precedes its own repeats. The repeated
// key is read anew at each call, so a Shift pressed meanwhile changes what it gives.
void WaylandKeyboard::deliver(KeyboardState& keyboard, int64_t now_us) {
  for (const KeyEvent& event : pending_) keyboard.take(event);
  pending_.clear();
  const auto held = repeat_.key();
  if (!held || state_ == nullptr) return;
  // These count as given even if the loop below stops short, so a long pause leaves no backlog for
  // the next call.
  const int due = repeat_.take_due(now_us);
  // Past a full queue the rest would be lost anyway.
  const KeyEvent event = meaning_of(*held);
  // At most capacity + 1 events are passed on, however many fell due.
  for (int i = 0; i < due && i <= static_cast<int>(KeyQueue::capacity); ++i) keyboard.take(event);
}

}  // namespace vorella
