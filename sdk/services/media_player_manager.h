#pragma once
// Audio and video players of all worlds, keyed by player id (from 0, never reused). Scripts drive
// them through `_creatorUtils`; video nodes show them; scene views copy their newest frames into
// 3D textures once per drawn frame. Everything runs on the main thread.

#include "engine/protected_value.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class MediaPlayer;
struct VideoFrame;
}  // namespace platform

namespace vantrel {

class MediaPlayerManager {
 public:
  // What a 3D layer offers for video textures: a new external texture id (nothing when none can
  // be made; 0 is a texture id like any other), and taking a frame as that texture's image.
  struct TextureSink {
    std::function<std::optional<uint32_t>()> createExternalTexture;
    std::function<void(uint32_t textureId, const platform::VideoFrame& frame)> updateTextureFromFrame;
  };

  MediaPlayerManager();
  ~MediaPlayerManager();
  MediaPlayerManager(const MediaPlayerManager&) = delete;
  MediaPlayerManager& operator=(const MediaPlayerManager&) = delete;

  // A new paused player for the URL; its id, or -1 when the URL does not parse or GStreamer
  // cannot be loaded ("[MediaPlayer] cannot load ..."; no id is used).
  // `finished` is called each time the player plays to its end.
  int64_t createAudioPlayer(const std::string& url, JSValueRef finished, JSContextRef context);
  int64_t createVideoPlayer(const std::string& url, JSValueRef finished, JSContextRef context);

  platform::MediaPlayer* getVideoPlayer(int64_t id) const;
  std::vector<int64_t> activePlayerIds() const;

  void play(int64_t id);
  void pause(int64_t id);
  void setVolume(int64_t id, float volume);
  void setLoop(int64_t id, bool loop);
  void setTime(int64_t id, float seconds);
  float getTime(int64_t id) const;
  float getDuration(int64_t id) const;
  void remove(int64_t id);

  // A 3D texture fed by the player's video; nothing for an unknown id, before a 3D layer exists
  // or when the layer makes none.
  std::optional<uint32_t> createTexture(int64_t id);
  void setTextureSink(TextureSink sink);

  // Per-world release: removes every player that world created.
  void disposeAll(JSContextRef context);
  // Hands new video frames to their textures; called by the scene views once per drawn frame.
  void updatePlayers();
  // Whether a playing player feeds a texture: the scene views' frames then go on.
  bool feedsTextures() const;

 private:
  struct Player;
  struct Output;

  int64_t store(std::unique_ptr<platform::MediaPlayer> player, JSValueRef finished, JSContextRef context);
  void playerDidFinish(int64_t id);
  Player* find(int64_t id) const;

  std::map<int64_t, std::unique_ptr<Player>> players_;
  int64_t nextId_ = 0;
  std::set<int64_t> looping_;
  std::vector<Output> outputs_;
  TextureSink textureSink_;
};

}  // namespace vantrel
