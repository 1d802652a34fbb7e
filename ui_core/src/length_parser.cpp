// One length expression: a number with a unit, a safe-area or comfort name, or min(), max(),
// clamp() and calc() over them.
#include <algorithm>
#include <cstring>

#include "c_locale.h"
#include "core_state.h"
#include "fnv_hash.h"
#include "length_nesting.h"
#include "style_parser.h"

namespace cuicore {

// parse_vw clears this flag and parseLengthAt sets it. parseMinMax checks it, so "min(10px, <too
// deep>)" fails instead of returning 10.
bool lengthNestingExceeded = false;

namespace {

bool startsWith(const char* text, size_t length, const char* prefix) {
  const size_t n = std::strlen(prefix);
  // The length is checked first so that memcmp never reads past the slice.
  return length >= n && std::memcmp(text, prefix, n) == 0;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The arguments of min(), max() and clamp(): each starts after blanks and runs up to the
// next comma outside parentheses, the closing parenthesis or the end; trailing blanks are
// dropped. Calls visit(start, length) for each until it returns false or the list ends.
template <typename Visit>
void forEachArgument(const char* p, const char* end, Visit visit) {
  // An empty argument, as in "min(,1px)", ends the list at once. The loop stops at the closing
  // parenthesis that sits at depth 0.
  while (p < end) {
    while (p < end && isBlank(*p)) ++p;
    const char* start = p;
    int depth = 0;
    while (p < end) {
      if (*p == '(') {
        ++depth;
      } else if (*p == ')') {
        if (depth == 0) break;
        --depth;
      } else if (*p == ',' && depth == 0) {
        break;
      }
      ++p;
    }
    const char* argEnd = p;
    while (argEnd > start && isBlank(argEnd[-1])) --argEnd;
    if (argEnd == start) return;
    if (!visit(start, static_cast<size_t>(argEnd - start))) return;
    // After an argument, a ')' or the end stops the walk; otherwise p sits on a comma.
    if (p >= end || *p == ')') return;
    ++p;  // the comma
  }
}

bool parseMinMax(const char* text, size_t length, bool isMin, float& out, bool& dynamic,
                 float fontSize, int depth) {
  bool any = false;
  float best = 0.0f;
  // Both "min(" and "max(" are four characters long, which text + 4 skips.
  forEachArgument(text + 4, text + length, [&](const char* arg, size_t argLength) {
    float value = 0.0f;
    if (!parseLengthAt(arg, argLength, value, dynamic, fontSize, depth)) return false;
    // On equal values the earlier stays.
    if (!any || (isMin ? value < best : value > best)) best = value;
    any = true;
    return true;
  });
  if (!any || lengthNestingExceeded) return false;
  out = best;
  return true;
}

bool parseClamp(const char* text, size_t length, float& out, bool& dynamic, float fontSize,
                int depth) {
  float values[3] = {0.0f, 0.0f, 0.0f};
  int count = 0;
  bool failed = false;
  // text + 6 skips "clamp(".
  forEachArgument(text + 6, text + length, [&](const char* arg, size_t argLength) {
    if (!parseLengthAt(arg, argLength, values[count], dynamic, fontSize, depth)) {
      failed = true;
      return false;
    }
    // After the third argument visit returns false, so "clamp(1px,2px,3px,4px)" reads only the
    // first three. Fewer than three arguments fail.
    return ++count < 3;
  });
  if (failed || count < 3) return false;
  const float lower = values[0], preferred = values[1], upper = values[2];
  // clamp(10px, 5px, 20px) gives 10 and clamp(10px, 30px, 20px) gives 20. When lower is above
  // upper, a preferred value below lower still yields lower.
  out = preferred < lower ? lower : (preferred > upper ? upper : preferred);
  return true;
}

float comfortOf(float safe, float comfort) { return std::max(safe, comfort); }

}  // namespace

bool parseLengthAt(const char* text, size_t length, float& out, bool& dynamic, float fontSize,
                   int depth) {
  if (!text) return false;
  enum class Fn { None, Calc, Min, Max, Clamp } fn = Fn::None;
  if (length >= 7 && startsWith(text, length, "calc(")) {
    fn = Fn::Calc;
  } else if (length >= 6 && startsWith(text, length, "min(")) {
    fn = Fn::Min;
  } else if (length >= 6 && startsWith(text, length, "max(")) {
    fn = Fn::Max;
  } else if (length >= 7 && startsWith(text, length, "clamp(")) {
    fn = Fn::Clamp;
  }
  // depth counts only function calls, so a plain value never touches the limit.
  if (fn == Fn::None) return parseSingleValue(text, length, out, dynamic, fontSize);
  // Bounded so that pathological texts cannot exhaust the stack.
  if (depth >= kMaxLengthNesting) {
    lengthNestingExceeded = true;
    return false;
  }
  switch (fn) {
    case Fn::Calc: return parseCalcAt(text, length, out, dynamic, fontSize, depth + 1);
    case Fn::Clamp: return parseClamp(text, length, out, dynamic, fontSize, depth + 1);
    default: return parseMinMax(text, length, fn == Fn::Min, out, dynamic, fontSize, depth + 1);
  }
}

bool parse_vw(const char* text, size_t length, float& out, bool& dynamic, float fontSize) {
  lengthNestingExceeded = false;
  // This is the outermost entry: the flag is cleared before each top-level read.
  return parseLengthAt(text, length, out, dynamic, fontSize, 0);
}

bool parseSingleValue(const char* text, size_t length, float& out, bool& dynamic,
                      float fontSize) {
  // Under three characters there is no room for a digit plus a two-letter unit.
  if (!text || length < 3) return false;
  double factor = 0.0;
  bool unit = true;
  bool points = false;
  // The unit is taken from the hash of the last two characters. "12px" gives 12 with factor 1,
  // "2em" gives 2 × fontSize, and "50vw" gives 50 × vw. px is the only unit that leaves dynamic
  // unset.
  switch (fnv1a(text + length - 2, 2)) {
    case fnv1a("px"): factor = 1.0; points = true; break;
    case fnv1a("em"): factor = fontSize; break;
    case fnv1a("vw"): factor = vw; break;
    case fnv1a("vh"): factor = vh; break;
    default: unit = false; break;
  }
  // Four-letter units need at least one digit in front, hence length 5.
  if (!unit && length >= 5) {
    unit = true;
    switch (fnv1a(text + length - 4, 4)) {
      case fnv1a("vmin"): factor = vmin; break;
      case fnv1a("vmax"): factor = vmax; break;
      default: unit = false; break;
    }
  }
  if (unit) {
    // The number is read from the start of the slice: 'apx' reads 0.
    out = static_cast<float>(cAtof(text) * factor);
    if (!points) dynamic = true;
    return true;
  }
  float value = 0.0f;
  // A name must match the whole slice; anything else is not a length.
  switch (fnv1a(text, length)) {
    case fnv1a("safe-top"): value = safeTop; break;
    case fnv1a("safe-right"): value = safeRight; break;
    case fnv1a("safe-bottom"): value = safeBottom; break;
    case fnv1a("safe-left"): value = safeLeft; break;
    // The comfort-* values are the larger of the safe inset and the comfort inset.
    case fnv1a("comfort-top"): value = comfortOf(safeTop, comfortTop); break;
    case fnv1a("comfort-right"): value = comfortOf(safeRight, comfortRight); break;
    case fnv1a("comfort-bottom"): value = comfortOf(safeBottom, comfortBottom); break;
    case fnv1a("comfort-left"): value = comfortOf(safeLeft, comfortLeft); break;
    default: return false;
  }
  out = value;
  dynamic = true;
  return true;
}

}  // namespace cuicore
