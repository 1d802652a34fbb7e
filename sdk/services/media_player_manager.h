#pragma once
// Audio and video players of all worlds. For now it holds no players; the engine and the scene
// views already call it where players will be disposed and their frames copied.

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>

namespace vantrel {

class MediaPlayerManager {
 public:
  // Per-world release: disposes the players that world created.
  void disposeAll(JSContextRef context);
  // Copies the newest video frames into their textures; called by the scene views per frame.
  void updatePlayers();
  // A 3D texture showing a player's video; 0 when none was made.
  uint32_t createTexture(int64_t playerId);
};

}  // namespace vantrel
