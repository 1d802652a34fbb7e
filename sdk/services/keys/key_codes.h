#pragma once
// The 62 key names scripts may ask about, and the SDL scancode each one stands for. Names are
// the W3C UI Events code names, except that the left Alt key is "OptionLeft". Only these names
// are known: no right-hand Control, Alt or Meta, no function, keypad or navigation keys.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantrel {

inline constexpr int kKeyNameCount = 62;

// The scancode of a known name (exact, letter case included), else nothing.
std::optional<uint16_t> scancodeForKeyName(std::string_view name);

}  // namespace vantrel
