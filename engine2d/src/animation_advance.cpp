// The per-frame advance of every playing clip and the delivery of its loop and end events.
#include <algorithm>
#include <cmath>
#include <limits>

#include "animation_steps.h"
#include "change_count.h"
#include "tables.h"

namespace engine2d {

std::vector<AnimEvent> g_animEvents;

namespace {

std::vector<AnimEvent> g_delivering;  // reused: the batch being handed to the callback

// Truncates toward zero into an int32; NaN counts as 0 and out-of-range values saturate, so a
// script's wild speed or fps can never make an undefined conversion.
int32_t truncToFrame(float q) {
  if (std::isnan(q)) return 0;
  constexpr double kMin = std::numeric_limits<int32_t>::min();
  constexpr double kMax = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::trunc(std::clamp(static_cast<double>(q), kMin, kMax)));
}

void advanceEntity(int32_t id, Entity2D& e, float dt) {
  if (!e.playing || e.currentClip < 0 || static_cast<size_t>(e.currentClip) >= e.clips.size())
    return;
  const AnimClip& clip = e.clips[e.currentClip];
  const int32_t frameCount = static_cast<int32_t>(clip.frames.size());
  if (frameCount < 1 || !(clip.fps > 0)) return;

  e.animationTime += dt * e.animationSpeed;
  const float frameDuration = 1.0f / clip.fps;
  const float clipDuration = frameDuration * static_cast<float>(frameCount);
  int32_t frame = truncToFrame(e.animationTime / frameDuration);
  if (frame >= frameCount) {
    if (clip.loop) {
      frame %= frameCount;
      e.animationTime -= std::trunc(e.animationTime / clipDuration) * clipDuration;
      // A time that ran off to infinity starts the clip again rather than staying NaN.
      if (!std::isfinite(e.animationTime)) e.animationTime = 0;
      g_animEvents.push_back(AnimEvent{id, e.currentClip, C2D_ANIM_LOOPED});
    } else {
      frame = frameCount - 1;
      e.playing = false;
      g_animEvents.push_back(AnimEvent{id, e.currentClip, C2D_ANIM_ENDED});
    }
  } else if (e.animationTime < 0) {
    // Played backwards past its first frame: a looping clip goes round to its end, a one-shot
    // clip ends where it began (its time stays before the start, as a clip played forwards keeps
    // its time past the end).
    if (clip.loop) {
      e.animationTime -= std::floor(e.animationTime / clipDuration) * clipDuration;
      if (!std::isfinite(e.animationTime)) e.animationTime = 0;
      frame = std::clamp(truncToFrame(e.animationTime / frameDuration), 0, frameCount - 1);
      g_animEvents.push_back(AnimEvent{id, e.currentClip, C2D_ANIM_LOOPED});
    } else {
      frame = 0;
      e.playing = false;
      g_animEvents.push_back(AnimEvent{id, e.currentClip, C2D_ANIM_ENDED});
    }
  }
  const AnimFrame& f = clip.frames[std::clamp(frame, 0, frameCount - 1)];
  // The same frame again draws the same picture.
  if (frame != e.currentFrame || f.u0 != e.u0 || f.v0 != e.v0 || f.u1 != e.u1 || f.v1 != e.v1) noteChange();
  e.currentFrame = frame;
  e.u0 = f.u0;
  e.v0 = f.v0;
  e.u1 = f.u1;
  e.v1 = f.v1;
}

}  // namespace

void advanceAnimations(float dt) {
  noteWakeChange();
  for (size_t id = 1; id < g_entities.size(); ++id) {
    Entity2D& e = g_entities[id];
    if (e.alive) advanceEntity(static_cast<int32_t>(id), e, dt);
  }
}

bool animationsAdvance() {
  // Only what the open scene shows: a clip elsewhere still advances with the frames that run,
  // but no frame runs for it.
  if (!isLiveScene(g_activeScene)) return false;
  for (const int32_t id : g_scenes[g_activeScene].entities) {
    if (!isLiveEntity(id)) continue;
    const Entity2D& e = g_entities[id];
    if (!e.playing || e.currentClip < 0 || static_cast<size_t>(e.currentClip) >= e.clips.size()) continue;
    const AnimClip& clip = e.clips[e.currentClip];
    // A clip at speed 0 stands still: its time never moves.
    if (!clip.frames.empty() && clip.fps > 0 && e.animationSpeed != 0) return true;
  }
  return false;
}

void flushAnimationEvents() {
  if (g_animEvents.empty()) return;
  noteWakeChange();
  // The queue is swapped out first so that a callback cannot disturb the batch it is part of.
  g_delivering.swap(g_animEvents);
  for (const AnimEvent& ev : g_delivering) {
    // Read again before every event: a callback may clear the registration.
    if (C2DAnimEventCallback cb = g_animEventCb) cb(ev.entity, ev.clip, ev.type);
  }
  g_delivering.clear();
}

}  // namespace engine2d
