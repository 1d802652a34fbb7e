#pragma once
// Pointer input settings a script may change. Nothing on this platform reads them yet.

#include <atomic>

namespace vantrel {

struct PointerSettings {
  static inline std::atomic<bool> preciseTouch{false};
};

}  // namespace vantrel
