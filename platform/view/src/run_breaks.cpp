#include "run_breaks.h"

#include <glib.h>

namespace platform::view {

namespace {

// Runs without a space longer than any word get a break every few characters.
constexpr std::size_t kLongRun = 64;
constexpr std::size_t kBreakEvery = 8;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool continues(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Whether a break may stand between two characters without splitting what shows as one: not
// before a mark, a format character or an emoji modifier, not after a zero-width joiner, and
// not between regional indicators.
bool separable(gunichar before, gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_NON_SPACING_MARK:
    case G_UNICODE_SPACING_MARK:
    case G_UNICODE_ENCLOSING_MARK:
    case G_UNICODE_FORMAT: return false;
    default: break;
  }
  auto regional = [](gunichar u) { return u >= 0x1F1E6 && u <= 0x1F1FF; };
  if (c >= 0x1F3FB && c <= 0x1F3FF) return false;
  if (before == 0x200D) return false;
  return !(regional(before) && regional(c));
}

}  // namespace

std::vector<std::size_t> runBreaks(std::string_view text) {
  std::vector<std::size_t> breaks;
  for (std::size_t i = 0; i < text.size();) {
    if (isSpace(text[i])) {
      ++i;
      continue;
    }
    std::size_t runEnd = i, chars = 0;
    for (; runEnd < text.size() && !isSpace(text[runEnd]); ++runEnd) chars += continues(text[runEnd]) ? 0 : 1;
    if (chars > kLongRun) {
      std::size_t since = 0;  // characters since the last break
      gunichar before = 0;
      for (std::size_t j = i; j < runEnd; ++j) {
        if (continues(text[j])) continue;
        const gunichar c = g_utf8_get_char(text.data() + j);
        if (since >= kBreakEvery && separable(before, c)) {
          breaks.push_back(j);
          since = 0;
        }
        before = c;
        ++since;
      }
    }
    i = runEnd;
  }
  return breaks;
}

}  // namespace platform::view
