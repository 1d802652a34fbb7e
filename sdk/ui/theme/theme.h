#pragma once
// The script's theme: values become style-core theme variables, styles that use them are applied
// again, text defaults follow and every screen and widget is laid out again.

#include <JavaScriptCore/JavaScript.h>

#include <optional>
#include <string>

namespace vantrel::Theme {

// An object of name → text, number or null; anything else is ignored.
void setTheme(JSContextRef context, JSValueRef values);

// A variable's text, none when the core has none (copied out at once: the core reuses its buffer).
std::optional<std::string> value(const std::string& name);

// The text a script value is stored as: a text itself; a finite number as "<number>px"; none for
// null, non-finite numbers and everything else (which erases the variable).
std::optional<std::string> string(JSContextRef context, JSValueRef value);

}  // namespace vantrel::Theme
