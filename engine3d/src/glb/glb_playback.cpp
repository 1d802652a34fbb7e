// Playing a model's animations: start, pause, speed, jumps in time and the per-frame advance of
// the open scene's records with looping and the completion function.
#include "glb_state.h"

#include <gltfio/Animator.h>

#include <vector>

namespace creator3d {
namespace {

bool validAnimation(const gltfio::Animator& animator, uint16_t animation) {
  return animation < animator.getAnimationCount();
}

// One record's advance by dt. The completion function may change anything (this record, other
// records, the scene that holds them), so the record is looked up again after it.
// False when the walk must end: the completion closed the scene or tore the engine down.
bool advance(SceneStruct& scene, EntityId key, float dt) {
  auto found = scene.animations.find(key);
  if (found == scene.animations.end()) return true;
  PlayingAnimation* record = &found->second;
  if ((record->flags & kAnimationPaused) != 0) return true;
  if ((record->flags & kAnimationTimeSet) != 0) {
    // The pose set from outside stays for this frame.
    record->flags &= static_cast<uint8_t>(~kAnimationTimeSet);
    return true;
  }
  record->time += dt * record->speed;
  const float duration = record->animator->getAnimationDuration(record->animation);
  if (record->time >= duration) {
    const AnimationCompleteFunc complete = glbState().animationCompleteFunc;
    const uint64_t generation = glbState().generation;
    const bool keep = complete == nullptr || complete(record->entity, record->animation);
    if (glbState().generation != generation || layer().currentScene != &scene) return false;
    found = scene.animations.find(key);
    if (found == scene.animations.end()) return true;
    record = &found->second;
    if (!keep) {
      // The pose stays as last applied.
      scene.animations.erase(found);
      return true;
    }
    if ((record->flags & kAnimationTimeSet) == 0) {
      const float length = record->animator->getAnimationDuration(record->animation);
      record->time = record->time > 2 * length ? 0 : record->time - length;
    }
  }
  if ((record->flags & kAnimationTimeSet) == 0) applyPose(*record->animator, record->animation, record->time);
  return true;
}

}  // namespace

void applyPose(gltfio::Animator& animator, uint16_t animation, float time) {
  noteFrameChange();
  animator.applyAnimation(animation, time);
  animator.updateBoneMatrices();
}

void setAnimation(EntityId root, bool play, uint16_t animation, float speed) {
  gltfio::Animator* animator = glbAnimatorOf(root);
  if (animator == nullptr || !validAnimation(*animator, animation)) return;
  SceneStruct& holder = getScene(root);
  if (auto found = holder.animations.find(root); found != holder.animations.end()) {
    PlayingAnimation& record = found->second;
    record.speed = speed;
    record.flags = static_cast<uint8_t>((record.flags & kAnimationTimeSet) | (play ? 0 : kAnimationPaused));
    // The same animation, not yet finished: it carries on from its time (or stays paused).
    if (record.animation == animation && record.time < animator->getAnimationDuration(animation)) return;
    record.animation = animation;
    record.time = 0;
    record.flags |= kAnimationTimeSet;
    applyPose(*animator, animation, 0);
    return;
  }
  if (!play) return;
  holder.animations.emplace(root, PlayingAnimation{root, animator, animation, 0, speed, 0});
  applyPose(*animator, animation, 0);
}

void setAnimationTime(EntityId root, uint16_t animation, float time) {
  gltfio::Animator* animator = glbAnimatorOf(root);
  if (animator == nullptr || !validAnimation(*animator, animation)) return;
  applyPose(*animator, animation, time);
  for (auto& scene : layer().scenes) {
    if (auto found = scene->animations.find(root); found != scene->animations.end()) {
      found->second.time = time;
      found->second.flags |= kAnimationTimeSet;
    }
  }
}

float getAnimationTime(EntityId root) {
  if (glbInstanceOf(root) == nullptr) return 0;
  for (auto& scene : layer().scenes) {
    if (auto found = scene->animations.find(root); found != scene->animations.end()) return found->second.time;
  }
  return 0;
}

void setAnimationCompleteFunc(AnimationCompleteFunc fn) { glbState().animationCompleteFunc = fn; }

bool glbAnimationsAdvance() {
  const LayerState& state = layer();
  if (state.engine == nullptr || state.currentScene == nullptr) return false;
  for (const auto& [entity, record] : state.currentScene->animations) {
    if ((record.flags & kAnimationPaused) == 0 && record.speed != 0) return true;
  }
  return false;
}

void applyGlbAnimations(float dt) {
  LayerState& state = layer();
  SceneStruct* scene = state.currentScene;
  if (state.engine == nullptr || scene == nullptr || scene->animations.empty()) return;
  // A completion may add, change or remove records (its own or others'): the walk goes over the
  // keys as they were and looks each one up again.
  std::vector<EntityId> keys;
  keys.reserve(scene->animations.size());
  for (const auto& entry : scene->animations) keys.push_back(entry.first);
  for (const EntityId key : keys) {
    if (!advance(*scene, key, dt)) return;
  }
}

}  // namespace creator3d
