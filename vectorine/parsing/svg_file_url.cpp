/*
 * Turns a file URL into a local path: the scheme and an optional localhost host are matched
 * case-insensitively. The remainder must then be an absolute path with no query or fragment, and
 * each %XX escape is decoded into one byte.
 */
#include "svg_file_url.h"

namespace vectorine {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> filePathFromURL(std::string_view url) {
  if (!startsWithIgnoringCase(url, "file://")) return std::nullopt;
  std::string_view rest = url.substr(7);
  // Removing nine characters keeps the slash after "localhost", so the absolute-path check below
  // still sees it.
  if (startsWithIgnoringCase(rest, "localhost/")) rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    if (i + 2 >= rest.size()) return std::nullopt;
    const int hi = hexDigit(rest[i + 1]), lo = hexDigit(rest[i + 2]);
    // A %00 escape is refused, so no decoded escape yields a NUL byte.
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
    path += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return path;
}

}  // namespace vectorine
