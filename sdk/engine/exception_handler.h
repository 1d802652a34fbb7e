#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <optional>
#include <string>

namespace vantrel {

// Where in a script an exception was raised: the source name the code was evaluated with (a
// file path or URL; empty when it had none), the line and, where the engine knows it, the column.
struct ScriptLocation {
  std::string source;
  int line = 0;
  int column = 0;  // 0: unknown (syntax errors carry only a line)
};

// The location an Error carries; nothing for other thrown values and for errors without a line.
// Reads the error without running script code that could throw into a handler.
std::optional<ScriptLocation> exceptionLocation(JSContextRef context, JSValueRef exception);

// "SOURCE:LINE:COLUMN", "SOURCE:LINE", or "line LINE" for code evaluated without a source name.
std::string describeLocation(const ScriptLocation& location);

// The line printed after an error line: "    at " and the location.
std::string locationLine(const ScriptLocation& location);

// The exception handler of every world: an uncaught script exception is fatal. Prints
// "JavaScript error: <exception>" on standard output, the same message on standard error, each
// followed by the location line when the exception carries one, and ends the process with a
// failure status. Never returns.
[[noreturn]] void defaultExeptionHandler(JSContextRef context, JSValueRef exception);

}  // namespace vantrel
