#include "services/network/utf8_text.h"

#include <cstddef>
#include <cstdint>

namespace vantrel {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `at`, or 0 with `consumed` set to the length of the
// maximal ill-formed prefix (at least 1) that becomes one replacement character.
std::size_t sequenceAt(std::string_view s, std::size_t at, std::size_t& consumed) {
  const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  uint8_t low = 0x80;
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    consumed = 1;
    return 0;
  }
  std::size_t i = 1;
  for (; i < length; ++i) {
    if (at + i >= s.size()) break;
    const uint8_t next = byte(at + i);
    const uint8_t min = i == 1 ? low : 0x80;
    const uint8_t max = i == 1 ? high : 0xBF;
    if (next < min || next > max) break;
  }
  if (i == length) return length;
  consumed = i;
  return 0;
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t consumed = 0;
    const std::size_t length = sequenceAt(bytes, at, consumed);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string repairUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t consumed = 0;
    const std::size_t length = sequenceAt(bytes, at, consumed);
    if (length == 0) {
      text.append(kReplacement);
      at += consumed;
    } else {
      text.append(bytes.substr(at, length));
      at += length;
    }
  }
  return text;
}

}  // namespace vantrel
