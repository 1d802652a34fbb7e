/*
 * Pairs a script value with its global context and keeps both alive. Each non-empty handle owns
 * one context retain and one value protect. A copy takes a pair of its own, a move transfers the
 * pair, and reset returns it through the main loop.
 */
#include "engine/protected_value.h"

#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/main_loop.h"

#include <utility>

namespace vantrel {

ProtectedValue::ProtectedValue(JSContextRef context, JSValueRef value) {
  // A null context or value leaves an empty handle that owns nothing and whose call returns null.
  if (context == nullptr || value == nullptr) return;
  world_ = JSGlobalContextRetain(JSContextGetGlobalContext(context));
  value_ = value;
  JSValueProtect(world_, value_);
}

ProtectedValue::~ProtectedValue() { reset(); }

ProtectedValue::ProtectedValue(const ProtectedValue& other) : world_(other.world_), value_(other.value_) {
  if (value_ == nullptr) return;
  JSGlobalContextRetain(world_);
  JSValueProtect(world_, value_);
}

ProtectedValue& ProtectedValue::operator=(const ProtectedValue& other) {
  if (this != &other) {
    // The copy takes its own retain and protect before the move assignment's reset gives up the
    // old pair.
    ProtectedValue copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ProtectedValue::ProtectedValue(ProtectedValue&& other) noexcept
    : world_(std::exchange(other.world_, nullptr)), value_(std::exchange(other.value_, nullptr)) {}

ProtectedValue& ProtectedValue::operator=(ProtectedValue&& other) noexcept {
  if (this != &other) {
    reset();
    world_ = std::exchange(other.world_, nullptr);
    value_ = std::exchange(other.value_, nullptr);
  }
  return *this;
}

JSObjectRef ProtectedValue::object() const {
  return value_ != nullptr ? asObject(world_, value_) : nullptr;
}

bool ProtectedValue::isIn(JSContextRef context) const {
  return world_ != nullptr && context != nullptr && world_ == JSContextGetGlobalContext(context);
}

JSValueRef ProtectedValue::call(std::span<const JSValueRef> arguments) const {
  // A handle still retains its context after that world has been released; callValue is never
  // reached for such a world.
  if (value_ == nullptr || isWorldReleased(world_)) return nullptr;
  return callValue(world_, value_, arguments);
}

void ProtectedValue::reset() {
  // The fields are cleared first, so a second reset, or the destructor after one, finds nothing to
  // release.
  JSGlobalContextRef world = std::exchange(world_, nullptr);
  JSValueRef value = std::exchange(value_, nullptr);
  if (value == nullptr) return;
  // The value is unprotected while the context is still retained; the release comes last.
  platform::runOnMain([world, value] {
    JSValueUnprotect(world, value);
    JSGlobalContextRelease(world);
  });
}

}  // namespace vantrel
