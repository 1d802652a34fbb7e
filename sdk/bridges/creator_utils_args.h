#pragma once
// How `_creatorUtils` turns script numbers into the 64-bit integers its entries take.

#include "engine/script_value.h"

#include <JavaScriptCore/JavaScript.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace vantrel {

// A number that names an id or index. NaN, infinities, fractions and numbers beyond 64 bits give
// -1, which is never an id, so they can never name some other entry.
inline int64_t toId(double value) {
  if (!std::isfinite(value) || value != std::trunc(value)) return -1;
  if (value >= 9.2e18 || value <= -9.2e18) return -1;
  return static_cast<int64_t>(value);
}

// A number that bounds a range: truncated, NaN as 0, beyond 64 bits held at the largest value.
inline int64_t toBound(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (value <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(std::trunc(value));
}

// The script's string conversion, or nothing when the value has none (a symbol, a throwing
// toString); such a value is an argument the entry ignores, not an error of the script.
inline std::optional<std::string> textIfAny(JSContextRef context, JSValueRef value) {
  JSValueRef exception = nullptr;
  JSStringRef string = JSValueToStringCopy(context, value, &exception);
  if (string == nullptr || exception != nullptr) {
    if (string != nullptr) JSStringRelease(string);
    return std::nullopt;
  }
  return ScriptString::adopt(string).utf8();
}

}  // namespace vantrel
