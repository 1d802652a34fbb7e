// Animation clips and their playback state per entity.
#include <algorithm>

#include "animation_steps.h"
#include "c2d.h"
#include "change_count.h"
#include "tables.h"

namespace engine2d {

// The callback that flushAnimationEvents reads before each event; while it is null, queued loop
// and end events are discarded.
C2DAnimEventCallback g_animEventCb = nullptr;

}  // namespace engine2d

using namespace engine2d;

extern "C" {

void c2dSetAnimEventCallback(C2DAnimEventCallback callback) { g_animEventCb = callback; }

int32_t c2dDefineAnimation(Entity2DId entity, const float* frames, int32_t frameCount, float fps,
                           bool loop, int64_t framesLength) {
  // Counted before any check, so even a refused call moves the change count.
  noteChange();
  if (!isLiveEntity(entity) || frames == nullptr || frameCount < 1) return -1;
  // Each frame takes four floats, so 3 frames need framesLength ≥ 12; the product is formed in 64
  // bits so a large frameCount cannot overflow.
  if (framesLength < static_cast<int64_t>(frameCount) * 4) return -1;
  AnimClip clip;
  clip.frames.resize(static_cast<size_t>(frameCount));
  for (int32_t i = 0; i < frameCount; ++i) {
    const float* f = frames + static_cast<size_t>(i) * 4;
    clip.frames[i] = AnimFrame{f[0], f[1], f[2], f[3]};
  }
  clip.fps = fps;
  clip.loop = loop;
  std::vector<AnimClip>& clips = g_entities[entity].clips;
  clips.push_back(std::move(clip));
  // Clips are only ever appended, so an index handed out stays valid for the entity's life.
  return static_cast<int32_t>(clips.size() - 1);
}

void c2dPlayAnimation(Entity2DId entity, int32_t clip) {
  noteChange();
  if (!isLiveEntity(entity)) return;
  Entity2D& e = g_entities[entity];
  if (clip < 0 || static_cast<size_t>(clip) >= e.clips.size()) return;
  // Only a different clip restarts from frame 0; playing the current clip again after a stop keeps
  // its time and frame.
  if (clip != e.currentClip) {
    e.currentClip = clip;
    e.currentFrame = 0;
    e.animationTime = 0;
  }  // the same clip resumes where it stands
  e.playing = true;
  const std::vector<AnimFrame>& frames = e.clips[clip].frames;
  const int32_t last = static_cast<int32_t>(frames.size()) - 1;
  // A defined clip has at least one frame, so last ≥ 0; the rectangle is copied now so the sprite
  // shows it before the next advance.
  const AnimFrame& f = frames[std::clamp(e.currentFrame, 0, last)];
  e.u0 = f.u0;
  e.v0 = f.v0;
  e.u1 = f.u1;
  e.v1 = f.v1;
}

void c2dStopAnimation(Entity2DId entity) {
  noteChange();
  if (isLiveEntity(entity)) g_entities[entity].playing = false;
}

void c2dSetAnimationSpeed(Entity2DId entity, float speed) {
  noteChange();
  // Stored as given: a negative speed plays backwards and 0 freezes the clip, which
  // animationsAdvance then reports as not advancing.
  if (isLiveEntity(entity)) g_entities[entity].animationSpeed = speed;
}

int32_t c2dGetAnimationFrame(Entity2DId entity) {
  return isLiveEntity(entity) ? g_entities[entity].currentFrame : 0;
}

}  // extern "C"
