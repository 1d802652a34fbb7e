#pragma once
// The `_rezazad2o` bridge: the 2D sprite engine. Most methods forward to the c2d function of the
// same name; the rest keep the script's per-world callbacks (frame updates, pointer), the two
// process-wide event callbacks (animation, physics), open and close the 2D scene through the UI
// store, and make textures from buffers and canvas surfaces.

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
  ~Rezazad2OHandler();
  Rezazad2OHandler(const Rezazad2OHandler&) = delete;
  Rezazad2OHandler& operator=(const Rezazad2OHandler&) = delete;

  JSObjectRef wrap(JSContextRef context) { return scriptClass_.wrap(context, *this); }

  // Calls every update callback, in registration order, with dt in seconds. Main thread.
  void runUpdates(double dt);
  // Per-world release: that world's callbacks, the event callbacks it set, and the 2D scene it
  // opened. Engine objects survive the world.
  void releaseSession(JSContextRef context);

  // What the bridge holds for the worlds in its one-per-process places: the pointer and event
  // callbacks and the open 2D scene with the world that opened it. Taken before a new world
  // starts; given back when its start fails, so that the world kept has its own again (its
  // update callbacks are its own in any case). The scene comes back open as long as the engine
  // still has it.
  struct HeldSession {
    ProtectedValue pointer;
    ProtectedValue animEvent;
    ProtectedValue physicsEvent;
    JSGlobalContextRef sceneWorld = nullptr;
    int32_t scene = 0;
  };
  HeldSession heldSession() const;
  void restoreSession(const HeldSession& held);

  // The pointer callback, when set: phase (0 down, 1 dragged, 2 up), pointer id 0, x and y in
  // view points from the top-left corner.
  void pointer(int phase, double x, double y);

  size_t updateCount() const { return updates_.size(); }
  bool hasPointerCallback() const { return static_cast<bool>(pointerCallback_); }

  std::weak_ptr<CreatorCanvasHandler> canvas;

  // The methods that forward to the engine unchanged, as a table (name, method).
  using Method = ScriptClass<Rezazad2OHandler>::Method;
  struct Entry {
    const char* name;
    Method method;
  };

 private:
  void addMethods();
  void openScene(JSContextRef context, int32_t scene);
  void closeScene();

  const GraphicsDevice& device_;
  CreatorUIStore& store_;
  std::vector<ProtectedValue> updates_;
  JSGlobalContextRef sceneWorld_ = nullptr;  // not kept alive: cleared when that world goes
  int32_t sceneId_ = 0;                      // what that world asked to open
  ProtectedValue pointerCallback_;
  ScriptClass<Rezazad2OHandler> scriptClass_{"Rezazad2O"};
};

// The forwarding, vector and typed-array methods (rezazad2o_forwarding.cpp).
std::vector<Rezazad2OHandler::Entry> rezazad2oEngineMethods();

// The process-wide animation and physics event slots (rezazad2o_events.cpp). Setting a
// non-function empties the slot and unhooks the engine's callback.
void setAnimEventCallback(JSContextRef context, JSValueRef function);
void setPhysicsEventCallback(JSContextRef context, JSValueRef function);
// Empties the slots whose callbacks belong to the world of `context`.
void releaseEventCallbacks(JSContextRef context);
// The functions in the two slots, and putting them back (an empty one unhooks the engine's).
ProtectedValue animEventCallback();
ProtectedValue physicsEventCallback();
void restoreEventCallbacks(const ProtectedValue& anim, const ProtectedValue& physics);

}  // namespace vantrel
