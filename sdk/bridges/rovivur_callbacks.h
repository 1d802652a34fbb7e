#pragma once
// The process-wide script callback slots of the 3D runtime, one function each, and the plain
// entries the 3D layer calls. A registration replaces the slot's value; the release of a script
// world empties the slots whose function belongs to it. An entry finding no function does
// nothing (the animation entry answers true: keep looping).

#include "engine/protected_value.h"

#include <cstdint>
#include <vector>

namespace vantrel {

struct CreatorCallbacks {
  ProtectedValue earlyUpdate;
  ProtectedValue lateUpdate;
  ProtectedValue animationComplete;
  // One function per walk under way, the innermost last: a walk started inside another's
  // callback calls its own function, and the outer walk then goes on with its own.
  std::vector<ProtectedValue> traverse;
  ProtectedValue physicsEvent;
};

CreatorCallbacks& creatorCallbacks();

void earlyUpdateEntry(float dt);
void lateUpdateEntry(float dt);
bool animationCompleteEntry(uint32_t entity, uint16_t animation);
void traverseEntry(uint32_t entity);
void physicsEventEntry(uint32_t entityA, uint32_t entityB, int32_t kind);

}  // namespace vantrel
