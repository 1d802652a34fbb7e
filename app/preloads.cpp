/*
 * Finds the first line of a script's source that contains the preload marker, splits the rest of
 * that line into trimmed names, and renders names as JSON strings joined by commas, skipping any
 * name that cannot be written as one.
 */
#include "preloads.h"

#include "engine/json_text.h"

namespace {

constexpr std::string_view kMarker = "// preload:";

std::string trimmed(std::string_view piece) {
  const size_t first = piece.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = piece.find_last_not_of(" \t");
  return std::string(piece.substr(first, last - first + 1));
}

}  // namespace

std::vector<std::string> parsePreloads(const std::string& source) {
  std::vector<std::string> names;
  size_t start = 0;
  // The condition lets the text after the last newline count as a line, even when it is empty;
  // after the last line start is size + 1, which ends the loop.
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    const std::string_view line(source.data() + start, end - start);
    if (const size_t at = line.find(kMarker); at != std::string_view::npos) {
      std::string_view rest = line.substr(at + kMarker.size());
      while (!rest.empty()) {
        const size_t semicolon = rest.find(';');
        const std::string_view piece = rest.substr(0, semicolon);
        // Pieces that are empty before trimming are dropped; the rest are kept trimmed.
        if (!piece.empty()) names.push_back(trimmed(piece));
        if (semicolon == std::string_view::npos) break;
        rest = rest.substr(semicolon + 1);
      }
      // Only the first marked line counts. For example, "// preload: a; ;b" gives "a", "" and "b":
      // the middle piece is a space, which is not empty, so it is kept and trims to "".
      return names;
    }
    start = end + 1;
  }
  return names;
}

std::string preloadList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    const std::optional<std::string> quoted = vantrel::jsonTextForScript(name);
    if (!quoted) continue;  // not UTF-8: no resource has such a name
    if (!list.empty()) list += ",";
    list += *quoted;
  }
  return list;
}
