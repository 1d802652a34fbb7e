// A minimal script host for tests that must watch a whole process: evaluates the script given as
// its argument in a world with `console` and the default exception handler, then calls every
// function the script handed to `host.later`, then exits 0.

#include "engine/callback_registry.h"
#include "engine/console_handler.h"
#include "engine/protected_value.h"
#include "engine/script_world.h"

#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  JSGlobalContextRef world = vantrel::newScriptContext();
  vantrel::ConsoleHandler console;
  console.install(world);
  std::vector<vantrel::ProtectedValue> later;
  vantrel::CallbackRegistry::shared().install(
      world, "host.later", [&later](JSContextRef context, std::span<const JSValueRef> args) {
        if (!args.empty()) later.emplace_back(context, args[0]);
        return vantrel::NativeResult();
      });
  vantrel::evaluateScript(world, argv[1]);
  for (const auto& callback : later) callback.call();
  return 0;
}
