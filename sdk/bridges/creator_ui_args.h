#pragma once
// Argument readers shared by the `_creatorUI` bridge files.

#include "engine/script_class.h"

#include "engine/script_value.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::creator_ui {

// A node handle: a whole positive number below 2^64; anything else (NaN, negative,
// fractional, huge, not a number) is 0, no node.
inline std::uint64_t handleArg(const ScriptCall& call, size_t i) {
  const double value = call.number(i);
  if (!(value > 0) || value >= 18446744073709551616.0 || std::floor(value) != value) return 0;
  return static_cast<std::uint64_t>(value);
}

// The script's ToInt64 for integer parameters: NaN and infinities as 0, fractions truncated,
// out-of-range values clamped.
inline std::int64_t int64Arg(const ScriptCall& call, size_t i) {
  const double value = call.number(i);
  if (!std::isfinite(value)) return 0;
  if (value >= 9223372036854775807.0) return INT64_MAX;
  if (value <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(value);
}

// The value's text form; none when converting throws. The throw is not reported: a value
// without a text form is an answer here, not a script error.
inline std::optional<std::string> quietText(JSContextRef context, JSValueRef value) {
  if (!value) return std::string("undefined");
  JSValueRef exception = nullptr;
  JSStringRef string = JSValueToStringCopy(context, value, &exception);
  if (!string) return std::nullopt;
  std::string text = toUtf8(string);
  JSStringRelease(string);
  if (exception) return std::nullopt;
  return text;
}

}  // namespace vantrel::creator_ui
