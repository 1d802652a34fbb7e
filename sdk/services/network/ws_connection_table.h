#pragma once
// The WebSocket connections of all worlds, by id. An id is an index into the table: ids count
// from 0 in opening order and are never reused. Closing leaves the slot filled; only closing an
// owner's connections at once empties slots. Main thread only.

#include "services/network/ws_connection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class WsConnectionTable {
 public:
  using Owner = const void*;  // whatever identifies the world that opened a connection

  explicit WsConnectionTable(WsConnectOptions options = {}) : options_(options) {}
  ~WsConnectionTable();
  WsConnectionTable(const WsConnectionTable&) = delete;
  WsConnectionTable& operator=(const WsConnectionTable&) = delete;

  // The new connection's id. For a text that is no usable URL (ws, wss, http or https with a
  // host) the handler gets an Error event before this returns, and the result is -1; so it does
  // when libsoup cannot be loaded, the event's text then saying why ("cannot load ...").
  int64_t open(const std::string& url, const HeaderFields& headers, Owner owner, WsEventHandler handler);
  // Unknown, negative or emptied ids: nothing.
  void send(int64_t id, std::string_view text);
  // Closes with 1001 (going away); the slot stays filled.
  void close(int64_t id);
  // Closes every connection of `owner` with 1001 and empties their slots; nothing more reaches
  // their handlers.
  void closeAll(Owner owner);

  std::size_t size() const { return slots_.size(); }

 private:
  struct Slot {
    std::shared_ptr<WsConnection> connection;
    Owner owner = nullptr;
  };
  WsConnection* find(int64_t id) const;

  WsConnectOptions options_;
  std::vector<Slot> slots_;
};

}  // namespace vantrel
