#include "engine/console_handler.h"

#include "engine/script_value.h"
#include "platform/print_line.h"

namespace vantrel {

ConsoleHandler::ConsoleHandler() : scriptClass_("Console") {
  for (const char* level : {"log", "info", "error", "warn"}) {
    scriptClass_.method(level, [](ConsoleHandler&, const ScriptCall& call) {
      print(call.context(), call.arg(0));
      return call.undefined();
    });
  }
}

void ConsoleHandler::install(JSContextRef context) {
  setProperty(context, globalObject(context), "console", scriptClass_.wrap(context, *this));
}

void ConsoleHandler::print(JSContextRef context, JSValueRef value) {
  // A conversion that throws has already gone to the world's exception handler; print nothing.
  if (auto text = toTextIfConvertible(context, value)) platform::printLine(*text);
}

}  // namespace vantrel
