#pragma once
// Parses SVG text into ParsedSVG records. Stateless: safe on any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "vectorine/svg_records.h"

namespace vectorine {

enum class SVGParseError { parseFailed, emptyData };

// Either a picture or the reason there is none.
struct SVGParseResult {
  std::optional<ParsedSVG> svg;
  SVGParseError error = SVGParseError::parseFailed;  // meaningful only without svg

  explicit operator bool() const { return svg.has_value(); }
};

struct SVGParser {
  SVGParser() = delete;

  // SVG text as UTF-8 bytes.
  static SVGParseResult parse(std::span<const std::uint8_t> data);
  // SVG text.
  static SVGParseResult parse(std::string_view string);
  // A "file:" URL (anything else fails without being fetched).
  static SVGParseResult parseURL(std::string_view url);
};

}  // namespace vectorine
