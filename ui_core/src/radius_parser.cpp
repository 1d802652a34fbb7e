// border-radius texts: one radius, or four that are equal wherever they are not 0.
#include <cstring>

#include "c_locale.h"
#include "length_nesting.h"
#include "style_parser.h"

namespace cuicore {

// Splits the text on spaces and tabs. Each token goes through parse_vw, and a token it cannot read
// falls back to a plain number. The parse is rejected for '/', a negative radius, two or three
// values, more than four values, or four whose non-zero radii differ. Example: "8 0 8 0" succeeds
// with perCorner true, and "8 4 0 0" fails.
bool parseBorderRadius(const char* text, size_t length, float fontSize, bool& dynamic,
                       BorderRadiusValue& out) {
  if (!text || length == 0) return false;
  if (std::memchr(text, '/', length)) return false;
  float radii[4] = {0, 0, 0, 0};
  int count = 0;
  const char* end = text + length;
  for (const char* p = text; p < end;) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    if (p == end) break;
    const char* start = p;
    while (p < end && *p != ' ' && *p != '\t') ++p;
    // A fifth token is rejected before it is parsed.
    if (count == 4) return false;
    float radius = 0.0f;
    if (!parse_vw(start, static_cast<size_t>(p - start), radius, dynamic, fontSize)) {
      if (lengthNestingExceeded) return false;
      // '50%' counts as 50 points.
      radius = static_cast<float>(cAtof(start));
    }
    if (radius < 0.0f) return false;
    radii[count++] = radius;
  }
  if (count != 1 && count != 4) return false;
  if (count == 1) radii[1] = radii[2] = radii[3] = radii[0];
  float nonZero = 0.0f;
  bool seen = false;
  for (float radius : radii) {
    if (radius == 0.0f) continue;
    if (seen && radius != nonZero) return false;
    nonZero = radius;
    seen = true;
  }
  out.topLeft = radii[0];
  out.topRight = radii[1];
  out.bottomRight = radii[2];
  out.bottomLeft = radii[3];
  // perCorner is false only when all four radii are equal, which includes the single-value form.
  out.perCorner = !(radii[0] == radii[1] && radii[1] == radii[2] && radii[2] == radii[3]);
  return true;
}

}  // namespace cuicore
