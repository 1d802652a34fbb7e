// Sprite animation steps that the frame driver runs: advance once per frame, then, after the
// frame is committed, deliver the queued loop and end events.
#pragma once

#include <cstdint>
#include <vector>

#include "c2d.h"

namespace engine2d {

struct AnimEvent {
  int32_t entity = 0;
  int32_t clip = 0;
  int32_t type = 0;  // C2D_ANIM_LOOPED or C2D_ANIM_ENDED
};

extern std::vector<AnimEvent> g_animEvents;
extern C2DAnimEventCallback g_animEventCb;

// dt in seconds, already limited by the frame driver.
void advanceAnimations(float dt);
// Whether a frame would advance a clip: an entity plays a clip with frames, a rate and a speed.
bool animationsAdvance();
void flushAnimationEvents();

}  // namespace engine2d
