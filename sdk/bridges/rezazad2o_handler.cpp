#include "bridges/rezazad2o_handler.h"

#include "engine/script_value.h"

#include <algorithm>

namespace vantrel {

Rezazad2OHandler::Rezazad2OHandler(const GraphicsDevice& device, CreatorUIStore& store)
    : device_(device), store_(store) {
  scriptClass_
      .property("backend", [](Rezazad2OHandler&, JSContextRef context) { return makeText(context, "opengl"); })
      .method("onUpdate", [](Rezazad2OHandler& self, const ScriptCall& call) {
        self.updates_.emplace_back(call.context(), call.arg(0));
        return call.undefined();
      });
}

void Rezazad2OHandler::runUpdates(double dt) {
  // A copy: an update may register further updates.
  const std::vector<ProtectedValue> pass = updates_;
  for (const ProtectedValue& update : pass) {
    JSValueRef argument = JSValueMakeNumber(update.context(), dt);
    update.call({&argument, 1});
  }
}

void Rezazad2OHandler::releaseSession(JSContextRef context) {
  std::erase_if(updates_, [context](const ProtectedValue& update) { return update.isIn(context); });
}

}  // namespace vantrel
