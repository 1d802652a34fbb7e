#pragma once
// The `console` global: log, info, error and warn all print their first argument's script text
// on standard output, with no prefix or level mark. Every world gets a console of its own.

#include "engine/script_class.h"

#include <JavaScriptCore/JavaScript.h>

namespace vantrel {

class ConsoleHandler {
 public:
  ConsoleHandler();

  // Sets a new console object as the global "console" of `context`'s world.
  void install(JSContextRef context);

  static void print(JSContextRef context, JSValueRef value);

 private:
  ScriptClass<ConsoleHandler> scriptClass_;
};

}  // namespace vantrel
