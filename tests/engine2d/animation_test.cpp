// Sprite-sheet clips: frames and events of looping and one-shot clips over chosen time steps.
#include <cmath>
#include <limits>
#include <vector>

#include "animation_steps.h"
#include "engine2d_fixture.h"

using namespace engine2d;

namespace {

struct Delivered {
  int32_t entity, clip, type;
  bool operator==(const Delivered&) const = default;
};
std::vector<Delivered> g_received;

void record(int32_t entity, int32_t clip, int32_t type) {
  g_received.push_back({entity, clip, type});
}

void recordAndUnregister(int32_t entity, int32_t clip, int32_t type) {
  record(entity, clip, type);
  c2dSetAnimEventCallback(nullptr);
}

// Four frames across a 4 × 1 sheet: frame i covers u from i/4 to (i+1)/4.
const float kSheet[16] = {0,    0, 0.25f, 1, 0.25f, 0, 0.5f, 1,
                          0.5f, 0, 0.75f, 1, 0.75f, 0, 1,    1};

class Animation : public Engine2D {
 protected:
  void SetUp() override {
    Engine2D::SetUp();
    g_received.clear();
    c2dSetAnimEventCallback(record);
    entity = c2dCreateEntity();
  }
  int32_t define(bool loop, float fps = 10) {
    return c2dDefineAnimation(entity, kSheet, 4, fps, loop, 16);
  }
  // Advances frame by frame, delivering each frame's events as the frame driver does.
  void run(int frames, float dt) {
    for (int i = 0; i < frames; ++i) {
      advanceAnimations(dt);
      flushAnimationEvents();
    }
  }
  float shownU0() const { return g_entities[entity].u0; }

  Entity2DId entity = 0;
};

}  // namespace

TEST_F(Animation, DefiningRefusesBadInput) {
  const float tenFloats[10] = {};
  EXPECT_EQ(c2dDefineAnimation(entity, tenFloats, 10 / 4, 12, true, 10), 0);  // 2 frames
  EXPECT_EQ(g_entities[entity].clips[0].frames.size(), 2u);
  EXPECT_EQ(define(false), 1);
  struct Case {
    const char* name;
    Entity2DId entity;
    const float* frames;
    int32_t frameCount;
    int64_t length;
  };
  const Case refused[] = {
      {"no frames", entity, kSheet, 0, 16},
      {"negative count", entity, kSheet, -2, 16},
      {"array shorter than frames", entity, kSheet, 5, 16},
      {"huge count", entity, kSheet, std::numeric_limits<int32_t>::max(), 16},
      {"null frames", entity, nullptr, 1, 16},
      {"no entity", 0, kSheet, 4, 16},
      {"dead entity", 77, kSheet, 4, 16},
  };
  for (const Case& c : refused)
    EXPECT_EQ(c2dDefineAnimation(c.entity, c.frames, c.frameCount, 10, true, c.length), -1)
        << c.name;
  EXPECT_EQ(g_entities[entity].clips.size(), 2u);
  // Defining does not start playback.
  EXPECT_EQ(g_entities[entity].currentClip, -1);
  EXPECT_FALSE(g_entities[entity].playing);
}

TEST_F(Animation, PlayShowsTheFirstFrameAtOnce) {
  const int32_t clip = define(true);
  c2dSetSpriteFrame(entity, 9, 9, 9, 9);
  c2dPlayAnimation(entity, clip);
  EXPECT_EQ(shownU0(), 0);
  EXPECT_EQ(g_entities[entity].u1, 0.25f);
  EXPECT_TRUE(g_entities[entity].playing);
  c2dPlayAnimation(entity, 5);  // no such clip
  c2dPlayAnimation(entity, -1);
  EXPECT_EQ(g_entities[entity].currentClip, clip);
}

TEST_F(Animation, LoopingClipWrapsWithOneEventPerWrap) {
  const int32_t clip = define(true);  // 4 frames at 10 fps: 0.4 s per loop
  c2dPlayAnimation(entity, clip);
  struct Step {
    float dt;
    int32_t frame;
    size_t events;
  };
  // 0.45 s in steps of 0.09 s (clear of frame boundaries) shows frame 0 again after exactly one
  // loop event.
  const Step steps[] = {{0.09f, 0, 0}, {0.09f, 1, 0}, {0.09f, 2, 0}, {0.09f, 3, 0}, {0.09f, 0, 1}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    run(1, steps[i].dt);
    EXPECT_EQ(c2dGetAnimationFrame(entity), steps[i].frame) << "step " << i;
    EXPECT_EQ(g_received.size(), steps[i].events) << "step " << i;
  }
  EXPECT_EQ(g_received, (std::vector<Delivered>{{entity, clip, C2D_ANIM_LOOPED}}));
  EXPECT_EQ(shownU0(), 0);
  // A long step wraps once per frame at most, whatever it skips.
  g_received.clear();
  run(1, 1.25f);
  EXPECT_EQ(g_received.size(), 1u);
  EXPECT_TRUE(g_entities[entity].playing);
  EXPECT_GE(g_entities[entity].animationTime, 0);
  EXPECT_LT(g_entities[entity].animationTime, 0.4f);
}

TEST_F(Animation, OneShotClipEndsOnItsLastFrame) {
  const int32_t clip = define(false);
  c2dPlayAnimation(entity, clip);
  run(1, 0.35f);
  EXPECT_EQ(c2dGetAnimationFrame(entity), 3);
  EXPECT_TRUE(g_received.empty());
  run(1, 0.1f);
  EXPECT_EQ(c2dGetAnimationFrame(entity), 3);
  EXPECT_EQ(shownU0(), 0.75f);
  EXPECT_FALSE(g_entities[entity].playing);
  EXPECT_EQ(g_received, (std::vector<Delivered>{{entity, clip, C2D_ANIM_ENDED}}));
  run(3, 0.1f);  // stopped: no further events
  EXPECT_EQ(g_received.size(), 1u);
  // Playing the same clip again does not restart it: the next frame ends it again.
  c2dPlayAnimation(entity, clip);
  run(1, 0.01f);
  EXPECT_EQ(g_received.size(), 2u);
  EXPECT_EQ(c2dGetAnimationFrame(entity), 3);
  // A different clip starts from frame 0.
  const int32_t other = define(false);
  c2dPlayAnimation(entity, other);
  EXPECT_EQ(c2dGetAnimationFrame(entity), 0);
  EXPECT_EQ(g_entities[entity].animationTime, 0);
  run(1, 0.15f);
  EXPECT_EQ(c2dGetAnimationFrame(entity), 1);
}

TEST_F(Animation, StopThenPlayResumes) {
  const int32_t clip = define(true);
  c2dPlayAnimation(entity, clip);
  run(1, 0.25f);
  c2dStopAnimation(entity);
  run(5, 0.1f);
  EXPECT_EQ(c2dGetAnimationFrame(entity), 2);
  EXPECT_FLOAT_EQ(g_entities[entity].animationTime, 0.25f);
  c2dPlayAnimation(entity, clip);
  EXPECT_EQ(c2dGetAnimationFrame(entity), 2);
  EXPECT_EQ(shownU0(), 0.5f);
  run(1, 0.1f);
  EXPECT_EQ(c2dGetAnimationFrame(entity), 3);
  EXPECT_TRUE(g_received.empty());
}

TEST_F(Animation, SpeedScalesTime) {
  const int32_t clip = define(true);
  c2dPlayAnimation(entity, clip);
  c2dSetAnimationSpeed(entity, 2);
  run(1, 0.125f);  // 0.25 s into the clip
  EXPECT_EQ(c2dGetAnimationFrame(entity), 2);
  c2dSetAnimationSpeed(entity, 0);
  run(3, 0.1f);
  EXPECT_EQ(c2dGetAnimationFrame(entity), 2);
  EXPECT_TRUE(g_received.empty());
}

// Played backwards, a clip runs its frames in reverse; past its first frame a looping clip goes
// round to its last frame with a loop event, and a one-shot clip ends on its first frame with its
// end event and stops, as each does past its last frame played forwards.
TEST_F(Animation, ANegativeSpeedPlaysBackwardsToTheFirstFrame) {
  struct Case {
    const char* name;
    bool loop;
    int32_t frameAfter;  // after 0.25 s back from 0.25 s in, then 0.1 s more
    float shownU0;
    int32_t eventType;
    bool playing;
  };
  const Case cases[] = {
      {"looping", true, 3, 0.75f, C2D_ANIM_LOOPED, true},
      {"one-shot", false, 0, 0, C2D_ANIM_ENDED, false},
  };
  for (const Case& c : cases) {
    g_received.clear();
    entity = c2dCreateEntity();
    const int32_t clip = define(c.loop);
    c2dPlayAnimation(entity, clip);
    run(1, 0.25f);
    ASSERT_EQ(c2dGetAnimationFrame(entity), 2) << c.name;
    c2dSetAnimationSpeed(entity, -1);
    run(1, 0.1f);
    EXPECT_EQ(c2dGetAnimationFrame(entity), 1) << c.name << ": one frame back";
    EXPECT_TRUE(g_received.empty()) << c.name;
    run(1, 0.1f);
    EXPECT_EQ(c2dGetAnimationFrame(entity), 0) << c.name << ": the first frame, not yet past it";
    EXPECT_TRUE(g_received.empty()) << c.name;
    run(1, 0.1f);  // 0.05 s before the start
    EXPECT_EQ(c2dGetAnimationFrame(entity), c.frameAfter) << c.name;
    EXPECT_EQ(shownU0(), c.shownU0) << c.name;
    EXPECT_EQ(g_entities[entity].playing, c.playing) << c.name;
    EXPECT_EQ(g_received, (std::vector<Delivered>{{entity, clip, c.eventType}})) << c.name;
    run(5, 0.1f);
    EXPECT_GE(c2dGetAnimationFrame(entity), 0) << c.name << ": never a frame the clip does not have";
    EXPECT_LT(c2dGetAnimationFrame(entity), 4) << c.name;
    if (!c.loop) {
      EXPECT_EQ(g_received.size(), 1u) << c.name << ": ended once";
      // Played again it stays at its start: the next frame ends it again, as forwards.
      c2dPlayAnimation(entity, clip);
      run(1, 0.01f);
      EXPECT_EQ(g_received.size(), 2u) << c.name;
      EXPECT_EQ(c2dGetAnimationFrame(entity), 0) << c.name;
    }
    c2dDestroyEntity(entity);
  }
}

TEST_F(Animation, ClipsThatCannotAdvanceStayPut) {
  struct Case {
    const char* name;
    float fps;
    float speed;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {{"zero fps", 0, 1}, {"negative fps", -5, 1}, {"NaN fps", nan, 1}};
  for (const Case& c : cases) {
    const int32_t clip = c2dDefineAnimation(entity, kSheet, 4, c.fps, true, 16);
    c2dPlayAnimation(entity, clip);
    run(10, 1.0f);
    EXPECT_EQ(c2dGetAnimationFrame(entity), 0) << c.name;
    EXPECT_TRUE(g_received.empty()) << c.name;
  }
  // Wild speeds give a frame in range and no undefined arithmetic.
  const float speeds[] = {inf, -inf, nan, 1e30f, -1e30f};
  for (const float speed : speeds) {
    const int32_t clip = define(true);
    c2dPlayAnimation(entity, clip);
    c2dSetAnimationSpeed(entity, speed);
    run(2, 0.05f);
    const int32_t frame = c2dGetAnimationFrame(entity);
    if (!std::isnan(speed)) {
      EXPECT_GE(frame, 0) << speed;
      EXPECT_LT(frame, 4) << speed;
    }
  }
  // So do wild frame rates.
  for (const float fps : {inf, 1e38f, 1e-38f}) {
    c2dSetAnimationSpeed(entity, 1);
    c2dPlayAnimation(entity, c2dDefineAnimation(entity, kSheet, 4, fps, true, 16));
    run(2, 0.05f);
    EXPECT_GE(c2dGetAnimationFrame(entity), 0) << fps;
    EXPECT_LT(c2dGetAnimationFrame(entity), 4) << fps;
    EXPECT_TRUE(std::isfinite(g_entities[entity].animationTime)) << fps;
  }
}

TEST_F(Animation, AdvancesWithoutScenesAndInIdOrder) {
  const Entity2DId second = c2dCreateEntity();
  const int32_t clipA = define(true);
  const int32_t clipB = c2dDefineAnimation(second, kSheet, 4, 10, false, 16);
  c2dPlayAnimation(second, clipB);
  c2dPlayAnimation(entity, clipA);
  advanceAnimations(0.5f);  // both wrap or end in the same frame
  EXPECT_TRUE(g_received.empty());  // queued until the frame is committed
  ASSERT_EQ(g_animEvents.size(), 2u);
  flushAnimationEvents();
  EXPECT_EQ(g_received, (std::vector<Delivered>{{entity, clipA, C2D_ANIM_LOOPED},
                                                {second, clipB, C2D_ANIM_ENDED}}));
  EXPECT_TRUE(g_animEvents.empty());
}

TEST_F(Animation, EventsOfDestroyedEntitiesAreStillDelivered) {
  c2dPlayAnimation(entity, define(false));
  advanceAnimations(1);
  c2dDestroyEntity(entity);
  flushAnimationEvents();
  EXPECT_EQ(g_received, (std::vector<Delivered>{{entity, 0, C2D_ANIM_ENDED}}));
}

TEST_F(Animation, DeliveryRereadsTheCallbackAndDropsEventsWithoutOne) {
  const Entity2DId second = c2dCreateEntity();
  c2dPlayAnimation(entity, define(false));
  c2dPlayAnimation(second, c2dDefineAnimation(second, kSheet, 4, 10, false, 16));
  advanceAnimations(1);
  c2dSetAnimEventCallback(recordAndUnregister);
  flushAnimationEvents();
  EXPECT_EQ(g_received.size(), 1u);  // the second event found no callback
  EXPECT_TRUE(g_animEvents.empty());
  c2dSetAnimEventCallback(record);
  flushAnimationEvents();
  EXPECT_EQ(g_received.size(), 1u);  // dropped, not kept for later
}

TEST_F(Animation, DestroyingAnEntityFreesItsClips) {
  c2dPlayAnimation(entity, define(true));
  c2dDestroyEntity(entity);
  ASSERT_EQ(c2dCreateEntity(), entity);
  EXPECT_TRUE(g_entities[entity].clips.empty());
  EXPECT_EQ(g_entities[entity].currentClip, -1);
  c2dPlayAnimation(entity, 0);
  EXPECT_FALSE(g_entities[entity].playing);
  EXPECT_EQ(c2dGetAnimationFrame(77), 0);
}
