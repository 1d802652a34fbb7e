/*
 * Owns script media players by integer id, each with the world that made it and an optional finish
 * callback, and feeds their video frames into textures. Creation checks the URL with mediaUri and
 * loads GStreamer on first use. store then wires the player's end and error handlers and files it
 * under the next id. Each texture output ties a texture from the sink to a player, and
 * updatePlayers copies newer frames of playing players into those textures. remove and disposeAll
 * drop players together with their looping flags and outputs.
 */
#include "services/media_player_manager.h"

#include "lazy/vantrel_lazy_gst.h"
#include "platform/media_player.h"
#include "platform/print_line.h"
#include "services/media/media_url.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

// Everything kept for one id; the manager owns it through players_.
struct MediaPlayerManager::Player {
  std::unique_ptr<platform::MediaPlayer> av;
  JSGlobalContextRef context;  // the world that made it; compared only, never used
  ProtectedValue finished;     // empty when the script gave no callback
};

// One texture fed from one player's frames; a player may have several.
struct MediaPlayerManager::Output {
  uint32_t textureId;
  int64_t playerId;
  platform::VideoFrame frame;  // the last frame handed over, so only newer ones are copied
};

MediaPlayerManager::MediaPlayerManager() = default;

MediaPlayerManager::~MediaPlayerManager() {
  // Players go before the tables their callbacks reach.
  outputs_.clear();
  players_.clear();
}

int64_t MediaPlayerManager::createAudioPlayer(const std::string& url, JSValueRef finished, JSContextRef context) {
  const std::optional<std::string> uri = mediaUri(url);
  // -1 when the URL is refused, GStreamer cannot be loaded or the player fails to open.
  if (!uri) return -1;
  // GStreamer loads on first use: without it no player can be made, and the process goes on.
  std::string error;
  if (!vantrel_lazy_load(vantrel_lazy_gst_group, &error)) {
    platform::printLine("[MediaPlayer] " + error);
    return -1;
  }
  std::unique_ptr<platform::MediaPlayer> player = platform::MediaPlayer::open(*uri);
  if (!player) return -1;
  return store(std::move(player), finished, context);
}

int64_t MediaPlayerManager::createVideoPlayer(const std::string& url, JSValueRef finished, JSContextRef context) {
  // Video players are the same kind of player; frames reach the screen only once createTexture
  // attaches an output.
  return createAudioPlayer(url, finished, context);
}

int64_t MediaPlayerManager::store(std::unique_ptr<platform::MediaPlayer> player, JSValueRef finished,
                                  JSContextRef context) {
  // nextId_ only grows, so ids are not reused within one manager.
  const int64_t id = nextId_++;
  auto entry = std::make_unique<Player>();
  // The global context is stored so that disposeAll matches any context of the same world.
  entry->context = JSContextGetGlobalContext(context);
  // A script that passed no callback wants none: undefined and null are not called.
  if (finished != nullptr && !JSValueIsUndefined(context, finished) && !JSValueIsNull(context, finished)) {
    entry->finished = ProtectedValue(context, finished);
  }
  // Captures the id rather than the entry: an end event after remove finds no player and does
  // nothing.
  player->onEnd([this, id] { playerDidFinish(id); });
  player->onError([id](const std::string& message) {
    platform::printLine("[MediaPlayer] player " + std::to_string(id) + " failed: " + message);
  });
  entry->av = std::move(player);
  players_[id] = std::move(entry);
  return id;
}

void MediaPlayerManager::playerDidFinish(int64_t id) {
  Player* player = find(id);
  if (player == nullptr) return;
  // A looping player starts again from 0, and its finished callback is still called.
  if (looping_.count(id) > 0) {
    player->av->seek(0);
    player->av->play();
  }
  // A copy: the callback may remove this very player.
  const ProtectedValue finished = player->finished;
  if (finished) finished.call();
}

MediaPlayerManager::Player* MediaPlayerManager::find(int64_t id) const {
  auto found = players_.find(id);
  return found != players_.end() ? found->second.get() : nullptr;
}

platform::MediaPlayer* MediaPlayerManager::getVideoPlayer(int64_t id) const {
  Player* player = find(id);
  return player != nullptr ? player->av.get() : nullptr;
}

std::vector<int64_t> MediaPlayerManager::activePlayerIds() const {
  std::vector<int64_t> ids;
  ids.reserve(players_.size());
  for (const auto& entry : players_) ids.push_back(entry.first);
  return ids;
}

void MediaPlayerManager::play(int64_t id) {
  if (Player* player = find(id)) player->av->play();
}

void MediaPlayerManager::pause(int64_t id) {
  if (Player* player = find(id)) player->av->pause();
}

void MediaPlayerManager::setVolume(int64_t id, float volume) {
  if (Player* player = find(id)) player->av->setVolume(volume);
}

void MediaPlayerManager::setLoop(int64_t id, bool loop) {
  // Works whether or not a player has this id; remove clears the flag.
  if (loop) {
    looping_.insert(id);
  } else {
    looping_.erase(id);
  }
}

// Rounded to 1/600 s: 1.2345 s becomes 741/600, about 1.235 s.
void MediaPlayerManager::setTime(int64_t id, float seconds) {
  Player* player = find(id);
  // NaN and infinite times are ignored.
  if (player == nullptr || !std::isfinite(seconds)) return;
  // Media time is kept in 1/600 s steps.
  player->av->seek(std::round(static_cast<double>(seconds) * 600.0) / 600.0);
}

float MediaPlayerManager::getTime(int64_t id) const {
  Player* player = find(id);
  return player != nullptr ? static_cast<float>(player->av->position()) : 0.0f;
}

float MediaPlayerManager::getDuration(int64_t id) const {
  Player* player = find(id);
  if (player == nullptr) return 0.0f;
  const double duration = player->av->duration();
  // A duration that is not finite is reported as 0.
  return std::isfinite(duration) ? static_cast<float>(duration) : 0.0f;
}

void MediaPlayerManager::remove(int64_t id) {
  auto found = players_.find(id);
  if (found == players_.end()) return;
  found->second->av->pause();
  looping_.erase(id);
  // Its outputs go too, so its textures stop being fed and feedsTextures no longer counts them.
  std::erase_if(outputs_, [id](const Output& output) { return output.playerId == id; });
  players_.erase(found);  // stops the pipeline and drops its callbacks and frames
}

std::optional<uint32_t> MediaPlayerManager::createTexture(int64_t id) {
  // Nothing without a player or a sink that can make textures.
  if (find(id) == nullptr || !textureSink_.createExternalTexture) return std::nullopt;
  const std::optional<uint32_t> textureId = textureSink_.createExternalTexture();
  if (!textureId) return std::nullopt;
  // The output starts with a default frame.
  outputs_.push_back(Output{*textureId, id, {}});
  return textureId;
}

void MediaPlayerManager::setTextureSink(TextureSink sink) { textureSink_ = std::move(sink); }

void MediaPlayerManager::disposeAll(JSContextRef context) {
  JSGlobalContextRef world = JSContextGetGlobalContext(context);
  // Ids are collected first because remove erases from players_, which would break the loop over
  // it.
  std::vector<int64_t> ids;
  for (const auto& [id, player] : players_) {
    if (player->context == world) ids.push_back(id);
  }
  for (int64_t id : ids) remove(id);
}

bool MediaPlayerManager::feedsTextures() const {
  if (!textureSink_.updateTextureFromFrame) return false;
  // True when any output's player is playing.
  return std::any_of(outputs_.begin(), outputs_.end(), [this](const Output& output) {
    const Player* player = find(output.playerId);
    return player != nullptr && player->av->isPlaying();
  });
}

void MediaPlayerManager::updatePlayers() {
  // Without outputs or an update function there is nothing to feed.
  if (outputs_.empty() || !textureSink_.updateTextureFromFrame) return;
  for (Output& output : outputs_) {
    Player* player = find(output.playerId);
    if (player == nullptr || !player->av->isPlaying()) continue;
    // The texture is updated only when copyIfNewer has replaced the kept frame.
    if (player->av->frames().copyIfNewer(output.frame)) {
      textureSink_.updateTextureFromFrame(output.textureId, output.frame);
    }
  }
}

}  // namespace vantrel
