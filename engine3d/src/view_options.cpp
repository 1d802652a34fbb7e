// The View's anti-aliasing and bloom switches.
#include "layer_state.h"

#include <filament/View.h>

namespace creator3d {

void setMultiSampleAntiAliasing(SceneId sceneId, bool enabled, uint8_t sampleCount) {
  SceneStruct* scene = sceneAt(sceneId);
  if (scene == nullptr) return;
  // This Filament keeps only a sample count: 1 is "off".
  scene->view->setSampleCount(enabled ? sampleCount : 1);
}

void setBloomOptions(SceneId sceneId, bool enabled, float strength, uint8_t /*quality*/) {
  SceneStruct* scene = sceneAt(sceneId);
  if (scene == nullptr) return;
  // This Filament has no bloom quality level; the other values are the layer's fixed ones.
  filament::View::BloomOptions bloom;
  bloom.dirt = nullptr;
  bloom.dirtStrength = 0.2f;
  bloom.strength = strength;
  bloom.resolution = 384;
  bloom.levels = 6;
  bloom.blendMode = filament::View::BloomOptions::BlendMode::ADD;
  bloom.threshold = true;
  bloom.enabled = enabled;
  bloom.highlight = 1000;
  bloom.lensFlare = false;
  bloom.starburst = true;
  bloom.chromaticAberration = 0.005f;
  bloom.ghostCount = 4;
  bloom.ghostSpacing = 0.6f;
  bloom.ghostThreshold = 10;
  bloom.haloThickness = 0.1f;
  bloom.haloRadius = 0.4f;
  bloom.haloThreshold = 10;
  scene->view->setBloomOptions(bloom);
}

}  // namespace creator3d
