// Scenes: creation, the open scene, clear colour, draw lists and y-sorted layers.
#include <algorithm>

#include "c2d.h"
#include "change_count.h"
#include "tables.h"

using namespace engine2d;

extern "C" {

// The first call also adds the dead dummy slot 0, so the first scene gets id 1; each later call
// appends and ids are never reused.
Scene2DId c2dCreateScene(void) {
  noteChange();
  if (g_scenes.empty()) {
    g_scenes.emplace_back();
    g_scenes.back().alive = false;  // dummy slot 0
  }
  g_scenes.emplace_back();
  return static_cast<int32_t>(g_scenes.size() - 1);
}

void c2dDestroyScene(Scene2DId scene) {
  noteChange();
  // The change is noted even when the id is dead, as in every function here.
  if (!isLiveScene(scene)) return;
  if (g_activeScene == scene) g_activeScene = 0;
  // Back to the defaults, dead for good; its entities stay alive.
  g_scenes[scene] = Scene2D{};
  g_scenes[scene].alive = false;
}

void c2dOpenScene(Scene2DId scene) {
  noteChange();
  if (isLiveScene(scene)) g_activeScene = scene;
}

void c2dCloseScene(void) {
  noteChange();
  g_activeScene = 0;
}

void c2dSceneSetClearColor(Scene2DId scene, float r, float g, float b, float a) {
  noteChange();
  if (!isLiveScene(scene)) return;
  Scene2D& s = g_scenes[scene];
  s.clearColor[0] = r;
  s.clearColor[1] = g;
  s.clearColor[2] = b;
  s.clearColor[3] = a;
  s.hasClearColor = true;
}

void c2dAddEntityToScene(Scene2DId scene, Entity2DId entity) {
  noteChange();
  if (!isLiveScene(scene) || !isLiveEntity(entity)) return;
  Scene2D& s = g_scenes[scene];
  // The set rejects duplicates, so adding an entity twice keeps a single entry at its first
  // position in the draw order.
  if (s.members.insert(entity).second) s.entities.push_back(entity);
}

void c2dRemoveEntityFromScene(Scene2DId scene, Entity2DId entity) {
  noteChange();
  if (!isLiveScene(scene)) return;
  Scene2D& s = g_scenes[scene];
  // The vector is searched only when the entity was a member; std::erase scans the whole list, so
  // removal is linear in the scene's size.
  if (s.members.erase(entity) != 0) std::erase(s.entities, entity);
}

void c2dSetLayerYSort(Scene2DId scene, int32_t layer, bool enabled) {
  noteChange();
  if (!isLiveScene(scene)) return;
  // Any layer number is accepted; disabling leaves a false entry in the map rather than removing
  // it.
  g_scenes[scene].ySortedLayers[layer] = enabled;
}

}  // extern "C"
