#pragma once
// Script values handed to native plug-ins as JSON, and JSON text from scripts, each either
// converted or refused with the reason.
//
// A value is converted in one walk that reads each part of it once, so what is measured is what
// is converted: a getter or a Proxy that changes the value while it is read changes nothing of
// what was already read. An object met again along another path (shared, not a cycle) is not
// walked again: its converted JSON is copied. The walk writes what JSON.stringify would write and
// refuses what it would refuse (a cycle, a BigInt, a function or symbol on its own, a getter that
// throws), and besides:
// - a value whose arrays and objects nest deeper than kMaxScriptJsonDepth;
// - a value whose JSON text would be longer than kMaxScriptJsonText: an array's length is weighed
//   before its elements are read, so a sparse array too long for the bound is refused at once,
//   and a shared object costs its text at every place it appears;
// - a text holding half of a surrogate pair, which UTF-8 cannot carry.

#include <JavaScriptCore/JavaScript.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The longest JSON text, in characters, of a value handed to a plug-in: 16 MiB. The plug-in gets
// the value as a tree of JSON values, which takes several times the text's size.
inline constexpr double kMaxScriptJsonText = 16.0 * 1024 * 1024;

struct JsonArgument {
  std::optional<nlohmann::json> value;  // nothing for undefined, unparsable text and refusals
  // Why the value was refused: "nested deeper than 256 levels", "would be longer than 16 MiB as
  // JSON text", or "cannot be written as JSON (<the reason>)". Nothing when it was not.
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
// The rejection text of a call whose `what` was refused: "<what> nested too deep", "<what> too
// large" or "<what> cannot be written as JSON".
std::string refusedCallText(const std::string& what, const std::string& refusal);

}  // namespace vantrel
