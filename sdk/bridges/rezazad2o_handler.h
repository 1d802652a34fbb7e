#pragma once
// The `_rezazad2o` bridge: the 2D sprite engine. Keeps the script's per-frame update callbacks.

#include "engine/protected_value.h"
#include "engine/script_class.h"

#include <JavaScriptCore/JavaScript.h>

#include <memory>
#include <vector>

namespace vantrel {

class CreatorCanvasHandler;
class CreatorUIStore;
class GraphicsDevice;

class Rezazad2OHandler {
 public:
  Rezazad2OHandler(const GraphicsDevice& device, CreatorUIStore& store);
  JSObjectRef wrap(JSContextRef context) { return scriptClass_.wrap(context, *this); }

  // Calls every update callback, in registration order, with dt in seconds. Main thread.
  void runUpdates(double dt);
  // Per-world release: that world's callbacks, and the 2D scene it opened.
  void releaseSession(JSContextRef context);

  size_t updateCount() const { return updates_.size(); }

  std::weak_ptr<CreatorCanvasHandler> canvas;

 private:
  const GraphicsDevice& device_;
  CreatorUIStore& store_;
  std::vector<ProtectedValue> updates_;
  ScriptClass<Rezazad2OHandler> scriptClass_{"Rezazad2O"};
};

}  // namespace vantrel
