#include "platform/wayland/wayland_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <optional>

#include "machine/code_page_437.h"
#include "machine/pc_keys.h"

namespace vorella {

namespace {

// The keymap's names for the keys of the PC key table. The keymap has already applied Num Lock:
// the keypad's navigation keys come as KP_Home and the like only while they type no digits.
std::optional<PcKey> pc_key_of(uint32_t keysym) {
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12)
    return static_cast<PcKey>(static_cast<int>(PcKey::f1) + static_cast<int>(keysym - XKB_KEY_F1));
  switch (keysym) {
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
      return PcKey::enter;
    case XKB_KEY_Escape:
      return PcKey::escape;
    case XKB_KEY_BackSpace:
      return PcKey::backspace;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab:  // Shift+Tab
      return PcKey::tab;
    case XKB_KEY_Home:
    case XKB_KEY_KP_Home:
      return PcKey::home;
    case XKB_KEY_Up:
    case XKB_KEY_KP_Up:
      return PcKey::up;
    case XKB_KEY_Prior:
    case XKB_KEY_KP_Prior:
      return PcKey::page_up;
    case XKB_KEY_Left:
    case XKB_KEY_KP_Left:
      return PcKey::left;
    case XKB_KEY_Right:
    case XKB_KEY_KP_Right:
      return PcKey::right;
    case XKB_KEY_End:
    case XKB_KEY_KP_End:
      return PcKey::end;
    case XKB_KEY_Down:
    case XKB_KEY_KP_Down:
      return PcKey::down;
    case XKB_KEY_Next:
    case XKB_KEY_KP_Next:
      return PcKey::page_down;
    case XKB_KEY_Insert:
    case XKB_KEY_KP_Insert:
      return PcKey::insert;
    case XKB_KEY_Delete:
    case XKB_KEY_KP_Delete:
      return PcKey::delete_key;
    case XKB_KEY_Pause:
      return PcKey::pause;
    case XKB_KEY_Break:  // Ctrl+Pause, as the keymap names it
    case XKB_KEY_Cancel:
      return PcKey::cancel;
    case XKB_KEY_Shift_L:
    case XKB_KEY_Shift_R:
    case XKB_KEY_Control_L:
    case XKB_KEY_Control_R:
    case XKB_KEY_Alt_L:
    case XKB_KEY_Alt_R:
    case XKB_KEY_Meta_L:
    case XKB_KEY_Meta_R:
    case XKB_KEY_Super_L:
    case XKB_KEY_Super_R:
    case XKB_KEY_Hyper_L:
    case XKB_KEY_Hyper_R:
    case XKB_KEY_Caps_Lock:
    case XKB_KEY_Shift_Lock:
    case XKB_KEY_Num_Lock:
    case XKB_KEY_Scroll_Lock:
    case XKB_KEY_ISO_Level3_Shift:
    case XKB_KEY_ISO_Level5_Shift:
    case XKB_KEY_Mode_switch:
      return PcKey::modifier;
    default:
      return std::nullopt;
  }
}

}  // namespace

KeyEvent meaning_of_wayland_key(const WaylandKeyDown& key) {
  const HeldModifiers held{key.shift, key.ctrl, key.alt};
  if (const auto pc_key = pc_key_of(key.keysym)) {
    const KeyEvent meaning = pc_key_event(*pc_key, held);
    // A key the table gives nothing for (Alt+Tab) may still type its character.
    if (*pc_key == PcKey::modifier || meaning.kind != KeyEvent::Kind::press_only) return meaning;
  }
  if (key.keysym >= XKB_KEY_A && key.keysym <= XKB_KEY_z) {
    if (const auto letter = pc_letter_event(static_cast<char32_t>(key.keysym), held))
      return *letter;
  }
  // Dead keys and keys that type nothing are a press alone; so are the control codes that
  // the keymap makes of characters with Ctrl held, which type nothing on the other platforms.
  if (key.character < 0x20 || key.character == 0x7F) return {};
  if (const auto code = cp437_from_unicode(key.character))
    return {KeyEvent::Kind::key, Key{*code, 0}};
  return {};
}

WaylandKeyDown read_key_down(xkb_state* state, uint32_t keycode) {
  const auto active = [state](const char* name) {
    return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  WaylandKeyDown down;
  down.keysym = xkb_state_key_get_one_sym(state, keycode);
  down.character = xkb_state_key_get_utf32(state, keycode);
  down.shift = active(XKB_MOD_NAME_SHIFT);
  down.ctrl = active(XKB_MOD_NAME_CTRL);
  down.alt = active(XKB_MOD_NAME_ALT);
  return down;
}

}  // namespace vorella
