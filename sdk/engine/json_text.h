#pragma once
// JSON text for a script: compact, bare texts, numbers, Booleans and null allowed at the top.
// And JSON text from a script, bounded in depth: the native code that copies and writes JSON
// values recurses once per level, so a script's deeply nested value could exhaust the stack.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The deepest nesting of arrays and objects taken from a script.
inline constexpr int kMaxScriptJsonDepth = 256;

// Nothing when the value cannot be written as JSON (NaN or infinite numbers, text that is not
// UTF-8).
std::optional<std::string> jsonTextForScript(const nlohmann::json& value);

// Whether the arrays and objects of JSON text nest no deeper than `limit`: the one measure the
// whole program uses (platform/json_nesting.h), with the scripts' bound by default.
bool jsonNestingWithin(std::string_view text, int limit = kMaxScriptJsonDepth);

// JSON text from a script, parsed; top-level texts, numbers, Booleans and null are values too.
struct ScriptJson {
  std::optional<nlohmann::json> value;  // nothing for empty, unparsable or refused text
  bool tooDeep = false;                 // refused: nested deeper than kMaxScriptJsonDepth
};
ScriptJson parseScriptJson(std::string_view text);

// The line that says a value nested too deep was refused, naming what carried it.
void reportTooDeep(const std::string& what);

}  // namespace vantrel
