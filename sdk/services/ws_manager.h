#pragma once
// WebSocket connections of all worlds.

#include <JavaScriptCore/JavaScript.h>

namespace vantrel {

class WsManager {
 public:
  // Per-world release: closes the sockets that world opened.
  void closeAll(JSContextRef context);
};

}  // namespace vantrel
