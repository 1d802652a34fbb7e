#pragma once

#include <JavaScriptCore/JavaScript.h>

namespace vantrel {

// The exception handler of every world: an uncaught script exception is fatal. Prints
// "JavaScript error: <exception>" on standard output, the same message on standard error, and
// ends the process with a failure status. Never returns.
[[noreturn]] void defaultExeptionHandler(JSContextRef context, JSValueRef exception);

}  // namespace vantrel
