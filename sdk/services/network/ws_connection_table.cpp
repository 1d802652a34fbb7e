#include "services/network/ws_connection_table.h"

#include "lazy/vantrel_lazy_soup.h"
#include "platform/print_line.h"
#include "services/network/network_url.h"

#include <glib.h>

namespace vantrel {

WsConnectionTable::~WsConnectionTable() {
  for (Slot& slot : slots_) {
    if (slot.connection) {
      slot.connection->silence();
      slot.connection->close(WsConnection::kGoingAway);
    }
  }
}

int64_t WsConnectionTable::open(const std::string& url, const HeaderFields& headers, Owner owner,
                                WsEventHandler handler) {
  UrlProblem problem = UrlProblem::None;
  GUri* uri = parseNetworkUrl(url, {"ws", "wss", "http", "https"}, problem);
  if (uri == nullptr) {
    if (handler) handler(WsEvent{WsEvent::Kind::Error, {}, 0});
    return -1;
  }
  // libsoup loads on first use: without it no connection can be made, and the process goes on.
  std::string error;
  if (!vantrel_lazy_load(vantrel_lazy_soup_group, &error)) {
    g_uri_unref(uri);
    platform::printLine("[WsConnection] " + error);
    if (handler) handler(WsEvent{WsEvent::Kind::Error, error, 0});
    return -1;
  }
  auto connection = WsConnection::connect(uri, headers, std::move(handler), options_);
  g_uri_unref(uri);
  slots_.push_back(Slot{std::move(connection), owner});
  return static_cast<int64_t>(slots_.size() - 1);
}

WsConnection* WsConnectionTable::find(int64_t id) const {
  if (id < 0 || static_cast<uint64_t>(id) >= slots_.size()) return nullptr;
  return slots_[static_cast<std::size_t>(id)].connection.get();
}

void WsConnectionTable::send(int64_t id, std::string_view text) {
  if (WsConnection* connection = find(id)) connection->sendText(text);
}

void WsConnectionTable::close(int64_t id) {
  if (WsConnection* connection = find(id)) connection->close(WsConnection::kGoingAway);
}

void WsConnectionTable::closeAll(Owner owner) {
  for (Slot& slot : slots_) {
    if (!slot.connection || slot.owner != owner) continue;
    // The connection keeps itself alive until libsoup has finished closing it.
    std::shared_ptr<WsConnection> connection = std::move(slot.connection);
    connection->silence();
    connection->close(WsConnection::kGoingAway);
  }
}

}  // namespace vantrel
