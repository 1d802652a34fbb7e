#include "engine/exception_handler.h"

#include "engine/script_value.h"
#include "platform/print_line.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace vantrel {

void defaultExeptionHandler(JSContextRef context, JSValueRef exception) {
  std::string fatal;
  if (exception == nullptr || context == nullptr) {
    fatal = "Unknown JavaScript error";
  } else {
    // The exception's own text; a conversion that throws again is not reported (we are already
    // stopping), so ask the engine directly.
    JSStringRef string = JSValueToStringCopy(context, exception, nullptr);
    std::optional<std::string> text;
    if (string != nullptr) text = ScriptString::adopt(string).utf8();
    platform::printLine("JavaScript error: " + text.value_or(""));
    fatal = "JavaScript error: " + text.value_or("Unknown error");
  }
  platform::printErrorLine(fatal);
  // Leaves through exit() so that pending data is flushed by the exit handlers.
  std::exit(EXIT_FAILURE);
}

}  // namespace vantrel
