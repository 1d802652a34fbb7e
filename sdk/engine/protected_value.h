#pragma once
// A script value kept by native code: protected from collection, remembering its world (which it
// keeps alive), and released when the handle goes. Managers keep these per world and drop every
// handle of a world when that world is released (see isIn).

#include <JavaScriptCore/JavaScript.h>

#include <span>

namespace vantrel {

class ProtectedValue {
 public:
  ProtectedValue() = default;
  ProtectedValue(JSContextRef context, JSValueRef value);
  ~ProtectedValue();
  ProtectedValue(const ProtectedValue& other);
  ProtectedValue& operator=(const ProtectedValue& other);
  ProtectedValue(ProtectedValue&& other) noexcept;
  ProtectedValue& operator=(ProtectedValue&& other) noexcept;

  explicit operator bool() const { return value_ != nullptr; }
  JSValueRef value() const { return value_; }
  JSGlobalContextRef context() const { return world_; }
  JSObjectRef object() const;  // null when the value is not an object

  // Whether this value belongs to the world of `context` (the same world, not an equal one).
  bool isIn(JSContextRef context) const;

  // Calls the value as a callback in its own world (see callValue); null from an empty handle
  // and when its world has been released.
  JSValueRef call(std::span<const JSValueRef> arguments = {}) const;

  // Releases the value now. May be called from any thread: off the main thread the release is
  // carried to the main thread.
  void reset();

 private:
  JSGlobalContextRef world_ = nullptr;
  JSValueRef value_ = nullptr;
};

}  // namespace vantrel
