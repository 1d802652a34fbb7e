#include "services/ws_manager.h"

namespace vantrel {

void WsManager::closeAll(JSContextRef /*context*/) {}

}  // namespace vantrel
