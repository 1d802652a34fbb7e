#include "platform/json_nesting.h"

namespace platform {

bool jsonNestingWithin(std::string_view text, size_t limit) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character, whatever it is
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth != 0) {
      // Never below zero: stray closers in front must not buy deeper nesting after them.
      --depth;
    }
  }
  return true;
}

}  // namespace platform
