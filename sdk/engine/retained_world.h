#pragma once
// Keeps a script world alive while work for it waits on the main loop, so that an identity test
// against the current world can never match a later world at a reused address.

#include <JavaScriptCore/JavaScript.h>

#include <utility>

namespace vantrel {

class RetainedWorld {
 public:
  RetainedWorld() = default;
  explicit RetainedWorld(JSContextRef context)
      : world_(context != nullptr ? JSGlobalContextRetain(JSContextGetGlobalContext(context)) : nullptr) {}
  ~RetainedWorld() {
    if (world_ != nullptr) JSGlobalContextRelease(world_);
  }
  RetainedWorld(const RetainedWorld& other) : RetainedWorld(other.world_) {}
  RetainedWorld& operator=(const RetainedWorld& other) {
    RetainedWorld copy(other);
    std::swap(world_, copy.world_);
    return *this;
  }
  RetainedWorld(RetainedWorld&& other) noexcept : world_(std::exchange(other.world_, nullptr)) {}
  RetainedWorld& operator=(RetainedWorld&& other) noexcept {
    std::swap(world_, other.world_);
    return *this;
  }

  JSGlobalContextRef get() const { return world_; }

 private:
  JSGlobalContextRef world_ = nullptr;
};

}  // namespace vantrel
