#pragma once
// Script values handed to native plug-ins as JSON, and JSON text from scripts, each either
// converted or refused with the reason. A value is refused when JSON cannot hold it (a cycle, a
// BigInt, a function or symbol on its own, arrays whose elements, holes included, would make a
// longer text than the engine can) or when its arrays and objects nest deeper than
// kMaxScriptJsonDepth: the nesting is measured before the engine's own JSON conversion runs,
// which gives up on deep values in its own way, long past the bound. The measure visits the
// members a value holds, never the holes of a sparse array.

#include <JavaScriptCore/JavaScript.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

struct JsonArgument {
  std::optional<nlohmann::json> value;  // nothing for undefined, unparsable text and refusals
  // Why the value was refused: "nested deeper than 256 levels", or "cannot be written as JSON
  // (<the engine's reason>)". Nothing when it was not.
  std::optional<std::string> refusal;
};

// The value as JSON.stringify writes it; undefined is no value, and no refusal.
JsonArgument jsonOfScriptValue(JSContextRef context, JSValueRef value);
// JSON text as a script passed it: a bare text, number, Boolean or null is a value too; an empty
// or unparsable text gives no value and no refusal, too deep a nesting a refusal.
JsonArgument jsonOfText(std::string_view text);
// An argument that is JSON text when the script passed a string, else a value to convert.
JsonArgument jsonArgument(JSContextRef context, JSValueRef value);

// "Vantrel: <what> <refusal>; refused" on standard output.
void reportRefused(const std::string& what, const std::string& refusal);
// The rejection text of a call whose `what` was refused: "<what> nested too deep" or "<what>
// cannot be written as JSON".
std::string refusedCallText(const std::string& what, const std::string& refusal);

}  // namespace vantrel
