/*
 * Defines the engine's process-wide tables and settings, and resetTables, which returns every one
 * of them, together with the animation event list and callback, to its start value before noting a
 * wake change.
 */
#include "tables.h"

#include "animation_steps.h"
#include "change_count.h"

namespace engine2d {

std::vector<Entity2D> g_entities;
std::vector<int32_t> g_freeEntities;
std::vector<Scene2D> g_scenes;
std::vector<Texture2D> g_textures;
int32_t g_activeScene = 0;
int32_t g_viewportW = 1;
int32_t g_viewportH = 1;
float g_density = 1.0f;
float g_clearColor[4] = {0.06f, 0.07f, 0.10f, 1.0f};
bool g_linearFilter = false;

void resetTables() {
  g_entities.clear();
  g_freeEntities.clear();
  g_scenes.clear();
  g_textures.clear();
  g_activeScene = 0;
  g_viewportW = 1;
  g_viewportH = 1;
  g_density = 1.0f;
  // The same values as g_clearColor's initializer; a plain array cannot be assigned, so it is
  // copied element by element.
  const float defaultClear[4] = {0.06f, 0.07f, 0.10f, 1.0f};
  for (int i = 0; i < 4; ++i) g_clearColor[i] = defaultClear[i];
  g_linearFilter = false;
  g_animEvents.clear();
  g_animEventCb = nullptr;
  noteWakeChange();
}

}  // namespace engine2d
