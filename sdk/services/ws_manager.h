#pragma once
// WebSocket connections of all worlds, as scripts use them: each connection reports to one
// script callback as callback(event, data) with "open", "message" (the text), "close" (the
// code) and "error". Main thread.

#include "services/network/ws_connection_table.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <string>

namespace vantrel {

class WsManager {
 public:
  // The new connection's id, or -1 (after ("error", undefined) to the callback) for a text that
  // is no usable URL. `headers`: an object whose own properties become header fields.
  int64_t websocketOpen(JSContextRef context, const std::string& url, JSValueRef callback, JSValueRef headers);
  void websocketSend(int64_t id, const std::string& text);
  void websocketClose(int64_t id);
  // Per-world release: closes the sockets that world opened.
  void closeAll(JSContextRef context);

 private:
  WsConnectionTable table_;
};

}  // namespace vantrel
