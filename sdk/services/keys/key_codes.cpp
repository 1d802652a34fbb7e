/*
 * Maps script key names to SDL scancodes through a fixed table searched in order. The table's size
 * is kKeyNameCount, so a row added beyond that count does not compile. Each name appears once, so
 * row order does not change any lookup's result.
 */
#include "services/keys/key_codes.h"

#include <SDL_scancode.h>

#include <array>
#include <utility>

namespace vantrel {
namespace {

using Row = std::pair<std::string_view, uint16_t>;

// Built at compile time. A lookup reads only this table, so adding a key means adding a row here
// and raising kKeyNameCount.
constexpr std::array<Row, kKeyNameCount> kRows{{
    {"KeyA", SDL_SCANCODE_A}, {"KeyS", SDL_SCANCODE_S}, {"KeyD", SDL_SCANCODE_D}, {"KeyF", SDL_SCANCODE_F},
    {"KeyH", SDL_SCANCODE_H}, {"KeyG", SDL_SCANCODE_G}, {"KeyZ", SDL_SCANCODE_Z}, {"KeyX", SDL_SCANCODE_X},
    {"KeyC", SDL_SCANCODE_C}, {"KeyV", SDL_SCANCODE_V}, {"KeyB", SDL_SCANCODE_B}, {"KeyQ", SDL_SCANCODE_Q},
    {"KeyW", SDL_SCANCODE_W}, {"KeyE", SDL_SCANCODE_E}, {"KeyR", SDL_SCANCODE_R}, {"KeyY", SDL_SCANCODE_Y},
    {"KeyT", SDL_SCANCODE_T}, {"KeyO", SDL_SCANCODE_O}, {"KeyU", SDL_SCANCODE_U}, {"KeyI", SDL_SCANCODE_I},
    {"KeyP", SDL_SCANCODE_P}, {"KeyL", SDL_SCANCODE_L}, {"KeyJ", SDL_SCANCODE_J}, {"KeyK", SDL_SCANCODE_K},
    {"KeyN", SDL_SCANCODE_N}, {"KeyM", SDL_SCANCODE_M}, {"Digit1", SDL_SCANCODE_1}, {"Digit2", SDL_SCANCODE_2},
    {"Digit3", SDL_SCANCODE_3}, {"Digit4", SDL_SCANCODE_4}, {"Digit6", SDL_SCANCODE_6},
    {"Digit5", SDL_SCANCODE_5}, {"Digit9", SDL_SCANCODE_9}, {"Digit7", SDL_SCANCODE_7},
    {"Digit8", SDL_SCANCODE_8}, {"Digit0", SDL_SCANCODE_0}, {"Equal", SDL_SCANCODE_EQUALS},
    {"Minus", SDL_SCANCODE_MINUS}, {"BracketRight", SDL_SCANCODE_RIGHTBRACKET},
    {"BracketLeft", SDL_SCANCODE_LEFTBRACKET}, {"Quote", SDL_SCANCODE_APOSTROPHE},
    {"Semicolon", SDL_SCANCODE_SEMICOLON}, {"Backslash", SDL_SCANCODE_BACKSLASH}, {"Comma", SDL_SCANCODE_COMMA},
    {"Slash", SDL_SCANCODE_SLASH}, {"Period", SDL_SCANCODE_PERIOD}, {"Backquote", SDL_SCANCODE_GRAVE},
    {"Tab", SDL_SCANCODE_TAB}, {"Space", SDL_SCANCODE_SPACE}, {"Enter", SDL_SCANCODE_RETURN},
    {"Backspace", SDL_SCANCODE_BACKSPACE}, {"Escape", SDL_SCANCODE_ESCAPE}, {"ArrowLeft", SDL_SCANCODE_LEFT},
    {"ArrowRight", SDL_SCANCODE_RIGHT}, {"ArrowDown", SDL_SCANCODE_DOWN}, {"ArrowUp", SDL_SCANCODE_UP},
    {"ShiftLeft", SDL_SCANCODE_LSHIFT}, {"ShiftRight", SDL_SCANCODE_RSHIFT},
    {"ControlLeft", SDL_SCANCODE_LCTRL}, {"OptionLeft", SDL_SCANCODE_LALT}, {"MetaLeft", SDL_SCANCODE_LGUI},
    {"CapsLock", SDL_SCANCODE_CAPSLOCK},
}};

}  // namespace

// A linear scan over 62 rows with exact comparison: "KeyA" gives SDL_SCANCODE_A, while "keya" or
// "AltLeft" gives nothing.
std::optional<uint16_t> scancodeForKeyName(std::string_view name) {
  for (const Row& row : kRows) {
    if (row.first == name) return row.second;
  }
  return std::nullopt;
}

}  // namespace vantrel
