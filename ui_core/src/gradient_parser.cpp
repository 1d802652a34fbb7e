// One gradient function: direction or radial prefix, then colour stops with percent
// positions; missing positions are spread evenly.
#include <cmath>
#include <string>

#include "gradient_parser.h"
#include "style_parser.h"

namespace cuicore {

using namespace gradient_detail;

namespace {

// position is a fraction from 0 to 1; hasPosition is false until a position is given or filled in.
struct Stop {
  uint32_t color;
  float position;
  bool hasPosition;
};

bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool startsLikeNumber(std::string_view text) {
  return !text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '+' ||
                           text[0] == '-' || text[0] == '.');
}

bool endsWithPercent(std::string_view text) { return !text.empty() && text.back() == '%'; }

// errorOffset is a byte position in the trimmed source text.
GradientParseResult fail(std::string message, size_t offset) {
  GradientParseResult result;
  result.error = std::move(message);
  result.errorOffset = offset;
  return result;
}

// The angle of a "to <side> [<side>]" direction; false for an invalid one.
bool directionAngle(std::string_view segment, float& angle) {
  const std::vector<std::string_view> pieces = splitTopLevelSpaces(segment);
  // Piece 0 is "to" itself, followed by one or two sides.
  if (pieces.size() != 2 && pieces.size() != 3) return false;
  uint32_t bits = 0;
  for (size_t i = 1; i < pieces.size(); ++i) {
    const uint32_t bit = sideBit(pieces[i]);
    if (bit == 0 || (bits & bit)) return false;
    bits |= bit;
  }
  // Angles run clockwise from the top; for example "to bottom right" is 2 | 8, giving 135.
  switch (bits) {
    case 1: angle = 0; return true;
    case 8: angle = 90; return true;
    case 2: angle = 180; return true;
    case 4: angle = 270; return true;
    case 1 | 8: angle = 45; return true;
    case 2 | 8: angle = 135; return true;
    case 2 | 4: angle = 225; return true;
    case 1 | 4: angle = 315; return true;
    default: return false;  // top with bottom, left with right
  }
}

// "to" must stand alone or be followed by whitespace, so a colour word that starts with "to" is
// not taken as a direction. A bare "to" later fails in directionAngle.
bool isDirection(std::string_view segment) {
  return segment == "to" || (segment.size() > 2 && segment.substr(0, 2) == "to" &&
                             isWhite(segment[2]));
}

// One colour stop; an empty error means success.
std::string readStop(std::string_view segment, Stop& stop) {
  const std::string_view trimmed = trim(segment);
  if (trimmed.empty()) return "parse error";
  const std::vector<std::string_view> pieces = splitTopLevelSpaces(trimmed);
  // A lone percentage is a colour hint, which is refused.
  if (pieces.size() == 1 && endsWithPercent(pieces[0])) return "color hints are not supported";
  if (pieces.size() > 2) {
    const size_t n = pieces.size();
    return endsWithPercent(pieces[n - 1]) && endsWithPercent(pieces[n - 2])
               ? "double positions are not supported"
               : "parse error";
  }
  // The first piece is the colour, and an optional second piece is its position.
  const std::string colorText(pieces[0]);
  if (!tryParseColor(colorText.c_str(), stop.color)) return "invalid color \"" + colorText + "\"";
  stop.hasPosition = pieces.size() == 2;
  stop.position = 0;
  if (stop.hasPosition) {
    size_t position = 0;
    float n = 0;
    // The '%' must follow the number directly. "150%" clamps to 1, and "-5%" clamps to 0.
    if (!parseNumber(pieces[1], position, n) || pieces[1].substr(position) != "%") {
      return "only percent positions are supported";
    }
    stop.position = std::min(std::max(n, 0.0f), 100.0f) / 100.0f;
  }
  return "";
}

// A first stop without position is 0, a last one 1; runs between are spread evenly; then
// positions never go back.
void fillPositions(std::vector<Stop>& stops) {
  // Needs at least one stop; the caller guarantees two. For red, two stops without positions, then
  // blue 90%: the ends become 0 and 0.9, and the middle stops get 0.3 and 0.6.
  if (!stops.front().hasPosition) {
    stops.front().position = 0;
    stops.front().hasPosition = true;
  }
  if (!stops.back().hasPosition) {
    stops.back().position = 1;
    stops.back().hasPosition = true;
  }
  size_t known = 0;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (!stops[i].hasPosition) continue;
    const size_t run = i - known - 1;
    const float p = stops[known].position, q = stops[i].position;
    for (size_t m = 1; m <= run; ++m) {
      stops[known + m].position =
          p + (q - p) * static_cast<float>(m) / static_cast<float>(run + 1);
    }
    known = i;
  }
  // Any position below the one before it is raised to match, so "red 60%, blue 20%" puts blue at
  // 0.6.
  for (size_t i = 1; i < stops.size(); ++i) {
    stops[i].position = std::max(stops[i].position, stops[i - 1].position);
  }
}

}  // namespace

GradientParseResult parseGradientString(const char* source) {
  if (!source) return fail("parse error", 0);
  const std::string_view text = trim(source);
  if (text.empty()) return fail("parse error", 0);

  // The function name is whatever comes before the first '(', once trimmed.
  const size_t open = text.find('(');
  if (open == std::string_view::npos) return fail("parse error", text.size());
  const std::string_view name = trim(text.substr(0, open));
  bool radial = false;
  if (name == "radial-gradient") {
    radial = true;
  } else if (name == "conic-gradient") {
    return fail("conic-gradient is not supported yet", 0);
  } else if (name != "linear-gradient") {
    return fail("parse error", 0);
  }

  // Depth counting finds the ')' that matches the first '(', skipping the parentheses of rgb() and
  // similar calls.
  size_t close = std::string_view::npos;
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')' && --depth == 0) {
      close = i;
      break;
    }
  }
  if (close == std::string_view::npos) return fail("parse error", text.size());
  size_t after = close + 1;
  while (after < text.size() && isWhite(text[after])) ++after;
  // Only whitespace may follow. A comma means a second gradient, and the offset points at it.
  if (after < text.size()) {
    return fail(text[after] == ',' ? "multiple backgrounds are not supported, use the first gradient"
                                   : "parse error",
                after);
  }

  // The segment offsets count from the start of the trimmed text.
  const std::vector<Segment> segments =
      splitTopLevelCommas(text.substr(open + 1, close - open - 1), open + 1);
  CUIGradient gradient{};
  // By default a gradient runs from top to bottom with its centre in the middle.
  gradient.angle = 180;
  gradient.cx = 0.5f;
  gradient.cy = 0.5f;
  size_t firstStop = 0;
  // For a linear gradient the first segment may be a direction, an angle, or already the first
  // stop.
  const std::string_view first = trim(segments[0].text);
  if (!radial) {
    if (isDirection(first)) {
      if (!directionAngle(first, gradient.angle)) return fail("parse error", segments[0].offset);
      firstStop = 1;
    } else if (startsLikeNumber(first)) {
      size_t position = 0;
      float degrees = 0;
      if (!parseNumber(first, position, degrees)) return fail("parse error", segments[0].offset);
      // Spaces between the number and "deg" are allowed, because the rest is trimmed.
      if (trim(first.substr(position)) != "deg") {
        return fail("unsupported angle unit, use deg", segments[0].offset + position);
      }
      // The angle is normalised to [0, 360), so "-90deg" becomes 270 and "450deg" becomes 90.
      degrees = std::fmod(degrees, 360.0f);
      if (degrees < 0) degrees += 360.0f;
      gradient.angle = degrees;
      firstStop = 1;
    }
  } else {
    // The first segment is a stop when its first piece reads as a colour; otherwise it is the
    // shape, size and centre prefix. An empty segment is treated as a stop, so readStop reports
    // the error.
    const std::vector<std::string_view> pieces = splitTopLevelSpaces(first);
    uint32_t ignored = 0;
    const bool isStop =
        pieces.empty() || tryParseColor(std::string(pieces[0]).c_str(), ignored);
    if (!isStop) {
      if (!parseRadialPrefix(pieces, gradient.shape, gradient.extent, gradient.cx, gradient.cy,
                             gradient.rx, gradient.ry, gradient.rUnitX, gradient.rUnitY)) {
        return fail("parse error", segments[0].offset);
      }
      firstStop = 1;
    }
  }

  std::vector<Stop> stops;
  for (size_t i = firstStop; i < segments.size(); ++i) {
    Stop stop{};
    std::string error = readStop(segments[i].text, stop);
    if (!error.empty()) return fail(std::move(error), segments[i].offset);
    stops.push_back(stop);
  }
  // This error carries offset 0, not the position of a stop.
  if (stops.size() < 2) return fail("at least two color stops are required", 0);
  fillPositions(stops);

  GradientParseResult result;
  result.ok = true;
  // A radial gradient has no angle; a linear one clears every radial field.
  if (radial) {
    gradient.angle = 0;
    gradient.kind = 1;
  } else {
    gradient.kind = 0;
    gradient.shape = gradient.extent = gradient.rUnitX = gradient.rUnitY = 0;
    gradient.cx = gradient.cy = gradient.rx = gradient.ry = 0;
  }
  gradient.stopCount = static_cast<uint32_t>(stops.size());
  // The stops live in result.stops; parseGradientList and getOrParseGradients point this field at
  // their own stop array once that array stops moving.
  gradient.stops = nullptr;
  result.gradient = gradient;
  for (const Stop& stop : stops) result.stops.push_back(CUIGradientStop{stop.color, stop.position});
  return result;
}

}  // namespace cuicore
