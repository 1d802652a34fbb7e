#include "services/media_player_manager.h"

namespace vantrel {

void MediaPlayerManager::disposeAll(JSContextRef /*context*/) {}

void MediaPlayerManager::updatePlayers() {}

uint32_t MediaPlayerManager::createTexture(int64_t /*playerId*/) { return 0; }

}  // namespace vantrel
