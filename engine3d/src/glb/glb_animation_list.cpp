// The list of a model's animations: durations and names in one flat buffer for the bridge.
#include "glb_state.h"

#include <gltfio/Animator.h>

#include <algorithm>
#include <cstring>

namespace creator3d {

uint16_t getGlbAnimationsCount(EntityId root) {
  gltfio::Animator* animator = glbAnimatorOf(root);
  if (animator == nullptr) return 0;
  return static_cast<uint16_t>(std::min<size_t>(animator->getAnimationCount(), UINT16_MAX));
}

void getGlbAnimations(EntityId root, uint16_t count, uint8_t* buffer) {
  gltfio::Animator* animator = glbAnimatorOf(root);
  if (animator == nullptr || buffer == nullptr) return;
  const size_t n = std::min<size_t>(count, animator->getAnimationCount());
  for (size_t i = 0; i < n; ++i) {
    const float duration = animator->getAnimationDuration(i);
    std::memcpy(buffer + 4 * i, &duration, sizeof duration);
  }
  // Each name: its byte length modulo 256 (the low byte, not a clamp), then that many bytes.
  uint8_t* at = buffer + 4 * size_t{count};
  for (size_t i = 0; i < n; ++i) {
    const char* name = animator->getAnimationName(i);
    const size_t length = name == nullptr ? 0 : std::strlen(name) % 256;
    *at++ = static_cast<uint8_t>(length);
    if (length != 0) std::memcpy(at, name, length);
    at += length;
  }
}

}  // namespace creator3d
