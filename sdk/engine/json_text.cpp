/*
 * Writes JSON values as compact text for scripts and parses script text back, refusing nesting
 * beyond the script bound before the parser ever sees the text.
 */
#include "engine/json_text.h"

#include "platform/json_nesting.h"
#include "platform/print_line.h"

#include <cmath>

namespace vantrel {
namespace {

// JSON has no NaN or infinity; a value holding one cannot be written.
bool isWritable(const nlohmann::json& value) {
  // Only floating values can hold NaN or infinity; integers, strings, Booleans and null always
  // pass.
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  if (value.is_structured()) {
    // For an object, iteration yields the member values, so nested objects and arrays are checked
    // at every depth.
    for (const auto& element : value) {
      if (!isWritable(element)) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::string> jsonTextForScript(const nlohmann::json& value) {
  if (!isWritable(value)) return std::nullopt;
  try {
    return value.dump();  // throws on text that is not UTF-8
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

bool jsonNestingWithin(std::string_view text, int limit) {
  // A negative limit becomes 0 rather than wrapping to a huge unsigned bound.
  return platform::jsonNestingWithin(text, limit < 0 ? 0 : static_cast<std::size_t>(limit));
}

ScriptJson parseScriptJson(std::string_view text) {
  ScriptJson result;
  if (text.empty()) return result;
  // Depth is measured on the raw text first, because the parse itself recurses once per level.
  if (!jsonNestingWithin(text)) {
    result.tooDeep = true;
    return result;
  }
  // With exceptions off, malformed text gives a discarded value instead of throwing.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_discarded()) result.value = std::move(value);
  return result;
}

void reportTooDeep(const std::string& what) {
  platform::printLine("Vantrel: " + what + " nested deeper than " + std::to_string(kMaxScriptJsonDepth) +
                      " levels; refused");
}

}  // namespace vantrel
