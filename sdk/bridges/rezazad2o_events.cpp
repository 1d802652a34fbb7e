// The animation and physics event slots: one script function each for the whole process (a
// world that sets one replaces another world's), delivered by the 2D frame after its pass.

#include "bridges/rezazad2o_handler.h"

#include "c2d.h"
#include "engine/script_value.h"

namespace vantrel {
namespace {

// Function-local statics: one slot each, shared by every world in the process.
ProtectedValue& animCallback() {
  static ProtectedValue callback;
  return callback;
}

ProtectedValue& physicsCallback() {
  static ProtectedValue callback;
  return callback;
}

void dispatchAnimEvent(int32_t entity, int32_t clip, int32_t type) {
  // The local copy keeps the function alive if the call resets or replaces the slot while it runs.
  const ProtectedValue callback = animCallback();  // the call may replace the slot
  if (!callback) return;
  JSContextRef context = callback.context();
  // The animation callback gets a single object {entityId, clipId, type}, while the physics one
  // gets three separate numbers.
  JSObjectRef event = JSObjectMake(context, nullptr, nullptr);
  setProperty(context, event, "entityId", JSValueMakeNumber(context, entity));
  setProperty(context, event, "clipId", JSValueMakeNumber(context, clip));
  setProperty(context, event, "type", JSValueMakeNumber(context, type));
  JSValueRef argument = event;
  callback.call({&argument, 1});
}

void dispatchPhysicsEvent(int32_t a, int32_t b, int32_t kind) {
  const ProtectedValue callback = physicsCallback();
  if (!callback) return;
  JSContextRef context = callback.context();
  const JSValueRef arguments[] = {JSValueMakeNumber(context, a), JSValueMakeNumber(context, b),
                                  JSValueMakeNumber(context, kind)};
  callback.call(arguments);
}

}  // namespace

void setAnimEventCallback(JSContextRef context, JSValueRef function) {
  if (isFunction(context, function)) {
    animCallback() = ProtectedValue(context, function);
    // The engine hook is installed only while the slot holds a function; anything else empties the
    // slot and removes the hook.
    c2dSetAnimEventCallback(&dispatchAnimEvent);
  } else {
    animCallback().reset();
    c2dSetAnimEventCallback(nullptr);
  }
}

void setPhysicsEventCallback(JSContextRef context, JSValueRef function) {
  if (isFunction(context, function)) {
    physicsCallback() = ProtectedValue(context, function);
    c2dSetPhysicsEventCallback(&dispatchPhysicsEvent);
  } else {
    physicsCallback().reset();
    c2dSetPhysicsEventCallback(nullptr);
  }
}

ProtectedValue animEventCallback() { return animCallback(); }

ProtectedValue physicsEventCallback() { return physicsCallback(); }

// Restores slots as returned by animEventCallback and physicsEventCallback; an empty value removes
// that hook.
void restoreEventCallbacks(const ProtectedValue& anim, const ProtectedValue& physics) {
  animCallback() = anim;
  c2dSetAnimEventCallback(anim ? &dispatchAnimEvent : nullptr);
  physicsCallback() = physics;
  c2dSetPhysicsEventCallback(physics ? &dispatchPhysicsEvent : nullptr);
}

void releaseEventCallbacks(JSContextRef context) {
  // Only a slot whose function belongs to this context is emptied; another world's function and
  // hook stay in place.
  if (animCallback().isIn(context)) {
    animCallback().reset();
    c2dSetAnimEventCallback(nullptr);
  }
  if (physicsCallback().isIn(context)) {
    physicsCallback().reset();
    c2dSetPhysicsEventCallback(nullptr);
  }
}

}  // namespace vantrel
