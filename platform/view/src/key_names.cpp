/*
 * Turns an SDL scancode into a name for where the key sits, not what it types. Letters become KeyA
 * to KeyZ, digits become Digit0 to Digit9 and function keys become F1 to F12, while a fixed list
 * of other keys gets names of their own. Any other scancode gives an empty string.
 */
#include "platform/view/events.h"

#include <SDL_scancode.h>

namespace platform::view {

std::string keyNameForScancode(int scancode) {
  // Built with append: GCC 12 warns wrongly about operator+ with a single character.
  std::string name;
  // SDL numbers A to Z in one run, so the offset picks the letter: SDL_SCANCODE_C gives KeyC.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    name.append("Key").push_back(static_cast<char>('A' + (scancode - SDL_SCANCODE_A)));
    return name;
  }
  // 0 comes after 9 in SDL's numbering, so it falls outside this run and has its own case below.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    name.append("Digit").push_back(static_cast<char>('1' + (scancode - SDL_SCANCODE_1)));
    return name;
  }
  // F1 to F12 run in sequence, so SDL_SCANCODE_F10 gives F10. Keys above F12 get no name.
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return name.append("F").append(std::to_string(1 + scancode - SDL_SCANCODE_F1));
  switch (scancode) {
    case SDL_SCANCODE_0: return "Digit0";
    case SDL_SCANCODE_RETURN: return "Enter";
    // The keypad Enter keeps a name separate from the main Enter key.
    case SDL_SCANCODE_KP_ENTER: return "NumpadEnter";
    case SDL_SCANCODE_ESCAPE: return "Escape";
    case SDL_SCANCODE_BACKSPACE: return "Backspace";
    case SDL_SCANCODE_TAB: return "Tab";
    case SDL_SCANCODE_SPACE: return "Space";
    case SDL_SCANCODE_MINUS: return "Minus";
    case SDL_SCANCODE_EQUALS: return "Equal";
    case SDL_SCANCODE_LEFTBRACKET: return "BracketLeft";
    case SDL_SCANCODE_RIGHTBRACKET: return "BracketRight";
    case SDL_SCANCODE_BACKSLASH: return "Backslash";
    case SDL_SCANCODE_SEMICOLON: return "Semicolon";
    case SDL_SCANCODE_APOSTROPHE: return "Quote";
    case SDL_SCANCODE_GRAVE: return "Backquote";
    case SDL_SCANCODE_COMMA: return "Comma";
    case SDL_SCANCODE_PERIOD: return "Period";
    case SDL_SCANCODE_SLASH: return "Slash";
    case SDL_SCANCODE_CAPSLOCK: return "CapsLock";
    case SDL_SCANCODE_RIGHT: return "ArrowRight";
    case SDL_SCANCODE_LEFT: return "ArrowLeft";
    case SDL_SCANCODE_DOWN: return "ArrowDown";
    case SDL_SCANCODE_UP: return "ArrowUp";
    case SDL_SCANCODE_INSERT: return "Insert";
    case SDL_SCANCODE_DELETE: return "Delete";
    case SDL_SCANCODE_HOME: return "Home";
    case SDL_SCANCODE_END: return "End";
    case SDL_SCANCODE_PAGEUP: return "PageUp";
    case SDL_SCANCODE_PAGEDOWN: return "PageDown";
    // Modifier keys are named by side, left and right.
    case SDL_SCANCODE_LCTRL: return "ControlLeft";
    case SDL_SCANCODE_LSHIFT: return "ShiftLeft";
    case SDL_SCANCODE_LALT: return "AltLeft";
    case SDL_SCANCODE_LGUI: return "MetaLeft";
    case SDL_SCANCODE_RCTRL: return "ControlRight";
    case SDL_SCANCODE_RSHIFT: return "ShiftRight";
    case SDL_SCANCODE_RALT: return "AltRight";
    case SDL_SCANCODE_RGUI: return "MetaRight";
    // Unlisted scancodes, keypad digits among them, give an empty string.
    default: return "";
  }
}

}  // namespace platform::view
