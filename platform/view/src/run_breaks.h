#pragma once
// Break opportunities for what is shown of a long run without any (a pasted blob, a long link):
// Pango wraps such a run by shaping the rest of it again for each line, which costs the square
// of its length. A soft hyphen every few characters of a run longer than any word gives the line
// breaker places to stop; Pango draws nothing for it and, with hyphen insertion off, no hyphen
// where a line ends at it. Breaks never fall inside what shows as one character.

#include <cstddef>
#include <string_view>
#include <vector>

namespace platform::view {

inline constexpr const char* kRunBreak = "\u00AD";
inline constexpr int kRunBreakBytes = 2;

// Byte offsets in `text` before which a break goes, in increasing order.
std::vector<std::size_t> runBreaks(std::string_view text);

}  // namespace platform::view
