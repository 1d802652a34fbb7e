#include "services/media_player_manager.h"

namespace vantrel {

struct MediaPlayerManager::Player {};
struct MediaPlayerManager::Output {};

MediaPlayerManager::MediaPlayerManager() = default;
MediaPlayerManager::~MediaPlayerManager() = default;

int64_t MediaPlayerManager::createAudioPlayer(const std::string&, JSValueRef, JSContextRef) { return -1; }
int64_t MediaPlayerManager::createVideoPlayer(const std::string&, JSValueRef, JSContextRef) { return -1; }
platform::MediaPlayer* MediaPlayerManager::getVideoPlayer(int64_t) const { return nullptr; }
std::vector<int64_t> MediaPlayerManager::activePlayerIds() const { return {}; }
void MediaPlayerManager::play(int64_t) {}
void MediaPlayerManager::pause(int64_t) {}
void MediaPlayerManager::setVolume(int64_t, float) {}
void MediaPlayerManager::setLoop(int64_t, bool) {}
void MediaPlayerManager::setTime(int64_t, float) {}
float MediaPlayerManager::getTime(int64_t) const { return 0; }
float MediaPlayerManager::getDuration(int64_t) const { return 0; }
void MediaPlayerManager::remove(int64_t) {}
uint32_t MediaPlayerManager::createTexture(int64_t) { return 0; }
void MediaPlayerManager::setTextureSink(TextureSink sink) { textureSink_ = std::move(sink); }
void MediaPlayerManager::disposeAll(JSContextRef) {}
void MediaPlayerManager::updatePlayers() {}

}  // namespace vantrel
