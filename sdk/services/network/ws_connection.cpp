#include "services/network/ws_connection.h"

#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "services/network/utf8_text.h"

#include <libsoup/soup.h>

#include <cassert>

namespace vantrel {
namespace {

constexpr std::string_view kClosedText = "The connection is closed";

}  // namespace

const char* wsEventName(WsEvent::Kind kind) {
  switch (kind) {
    case WsEvent::Kind::Open: return "open";
    case WsEvent::Kind::Message: return "message";
    case WsEvent::Kind::Close: return "close";
    case WsEvent::Kind::Error: return "error";
  }
  return "error";
}

WsConnection::WsConnection(WsEventHandler handler) : handler_(std::move(handler)) {}

WsConnection::~WsConnection() { release(); }

std::shared_ptr<WsConnection> WsConnection::connect(GUri* url, const HeaderFields& headers, WsEventHandler handler,
                                                    const WsConnectOptions& options) {
  assert(platform::isMainThread());
  std::shared_ptr<WsConnection> connection(new WsConnection(std::move(handler)));
  connection->start(url, headers, options);
  return connection;
}

void WsConnection::start(GUri* url, const HeaderFields& headers, const WsConnectOptions& options) {
  self_ = shared_from_this();
  session_ = soup_session_new();
  cancellable_ = g_cancellable_new();
  // The method by name: libsoup loads on first use, and its interned method names are data.
  SoupMessage* message = soup_message_new_from_uri("GET", url);
  SoupMessageHeaders* fields = soup_message_get_request_headers(message);
  for (const HeaderField& field : headers) {
    if (const auto refusal = headerRefusal(field)) {
      platform::printLine("[WsConnection] Skipped header \"" + printableText(field.name) +
                          "\": " + std::string(*refusal));
      continue;
    }
    if (field.value) {
      soup_message_headers_replace(fields, field.name.c_str(), field.value->c_str());
    } else {
      soup_message_headers_remove(fields, field.name.c_str());
    }
  }

  struct Start {
    WsConnection* self;
    WsConnectOptions options;
  };
  soup_session_websocket_connect_async(
      session_, message, nullptr, nullptr, G_PRIORITY_DEFAULT, cancellable_,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* begun = static_cast<Start*>(data);
        GError* error = nullptr;
        SoupWebsocketConnection* connection =
            soup_session_websocket_connect_finish(SOUP_SESSION(source), result, &error);
        if (connection != nullptr) {
          soup_websocket_connection_set_max_incoming_payload_size(connection, begun->options.maxMessageSize);
          soup_websocket_connection_set_keepalive_interval(
              connection, static_cast<guint>(begun->options.keepAliveInterval.count()));
        }
        begun->self->connected(connection, error);
        delete begun;
      },
      new Start{this, options});
  g_object_unref(message);

  handshakeTimer_ = g_timeout_add_seconds(
      static_cast<guint>(options.handshakeTimeout.count()),
      [](gpointer data) -> gboolean {
        auto* self = static_cast<WsConnection*>(data);
        self->handshakeTimer_ = 0;
        self->timedOut_ = true;
        g_cancellable_cancel(self->cancellable_);
        return G_SOURCE_REMOVE;
      },
      this);
}

void WsConnection::connected(SoupWebsocketConnection* connection, GError* error) {
  if (handshakeTimer_ != 0) g_source_remove(handshakeTimer_);
  handshakeTimer_ = 0;
  if (connection == nullptr) {
    // Cancelled by close() or the handshake timer, or refused: the one close of this connection.
    int64_t code = error != nullptr ? error->code : 0;
    std::string why = error != nullptr ? error->message : std::string(kClosedText);
    if (timedOut_) {
      code = G_IO_ERROR_TIMED_OUT;
      why = "The handshake timed out";
    } else if (requestedCloseCode_ != 0) {
      code = requestedCloseCode_;
      why = std::string(kClosedText);
    }
    if (error != nullptr) g_error_free(error);
    state_ = State::Closed;
    failPendingSends(why);
    emit({WsEvent::Kind::Close, {}, code});
    release();
    return;
  }
  connection_ = connection;
  state_ = State::Open;
  g_signal_connect(connection_, "message",
                   G_CALLBACK(+[](SoupWebsocketConnection*, gint type, GBytes* message, gpointer data) {
                     gsize size = 0;
                     const auto* bytes = static_cast<const char*>(g_bytes_get_data(message, &size));
                     const std::string_view text(bytes == nullptr ? "" : bytes, size);
                     auto* self = static_cast<WsConnection*>(data);
                     if (!isValidUtf8(text)) {
                       // Binary frames reach the script only as valid UTF-8 text; others are
                       // dropped. A text frame that is not UTF-8 breaks the protocol.
                       if (type == SOUP_WEBSOCKET_DATA_TEXT) self->close(SOUP_WEBSOCKET_CLOSE_BAD_DATA);
                       return;
                     }
                     self->emit({WsEvent::Kind::Message, std::string(text), 0});
                   }),
                   this);
  g_signal_connect(connection_, "error", G_CALLBACK(+[](SoupWebsocketConnection*, GError* failure, gpointer data) {
                     static_cast<WsConnection*>(data)->lastErrorCode_ = failure->code;
                   }),
                   this);
  g_signal_connect(connection_, "closing", G_CALLBACK(+[](SoupWebsocketConnection*, gpointer data) {
                     static_cast<WsConnection*>(data)->state_ = State::Closing;
                   }),
                   this);
  g_signal_connect(connection_, "closed", G_CALLBACK(+[](SoupWebsocketConnection*, gpointer data) {
                     static_cast<WsConnection*>(data)->closedByPeerOrUs();
                   }),
                   this);
  emit({WsEvent::Kind::Open, {}, 0});
  std::vector<std::string> queued;
  queued.swap(pendingSends_);
  for (const std::string& text : queued) sendText(text);
  if (requestedCloseCode_ != 0) close(requestedCloseCode_);
}

void WsConnection::closedByPeerOrUs() {
  state_ = State::Closed;
  const char* reason = soup_websocket_connection_get_close_data(connection_);
  const bool readable = reason != nullptr && *reason != '\0' && isValidUtf8(reason);
  platform::printLine(std::string("[WsConnection] Close reason: ") + (readable ? reason : "no reason"));
  int64_t code = soup_websocket_connection_get_close_code(connection_);
  if (code == 0) code = lastErrorCode_ != 0 ? lastErrorCode_ : SOUP_WEBSOCKET_CLOSE_ABNORMAL;
  emit({WsEvent::Kind::Close, {}, code});
  // libsoup is still emitting: let go of it on the next turn.
  platform::postToMain([self = self_] { self->release(); });
}

void WsConnection::sendText(std::string_view text) {
  switch (state_) {
    case State::Connecting:
      pendingSends_.emplace_back(text);
      return;
    case State::Open: {
      const std::string valid = isValidUtf8(text) ? std::string(text) : repairUtf8(text);
      GBytes* bytes = g_bytes_new(valid.data(), valid.size());
      soup_websocket_connection_send_message(connection_, SOUP_WEBSOCKET_DATA_TEXT, bytes);
      g_bytes_unref(bytes);
      return;
    }
    case State::Closing:
    case State::Closed:
      platform::printLine("[WsConnection] Send error: " + std::string(kClosedText));
      return;
  }
}

void WsConnection::close(int code) {
  switch (state_) {
    case State::Connecting:
      if (requestedCloseCode_ == 0) requestedCloseCode_ = code;
      if (cancellable_ != nullptr) g_cancellable_cancel(cancellable_);
      return;
    case State::Open:
      state_ = State::Closing;
      soup_websocket_connection_close(connection_, static_cast<gushort>(code), nullptr);
      return;
    case State::Closing:
    case State::Closed:
      return;
  }
}

void WsConnection::silence() {
  silenced_ = true;
  handler_ = nullptr;
}

void WsConnection::emit(WsEvent event) {
  if (silenced_ || closePosted_) return;
  if (event.kind == WsEvent::Kind::Close) closePosted_ = true;
  platform::postToMain([weak = weak_from_this(), event = std::move(event)] {
    if (auto self = weak.lock()) self->deliver(event);
  });
}

void WsConnection::deliver(const WsEvent& event) {
  if (silenced_ || !handler_) return;
  // The handler may close or drop this connection; it runs from its own copy.
  WsEventHandler handler = handler_;
  if (event.kind == WsEvent::Kind::Close) handler_ = nullptr;  // nothing follows a close
  handler(event);
}

void WsConnection::failPendingSends(std::string_view why) {
  for (std::size_t i = 0; i < pendingSends_.size(); ++i) {
    platform::printLine("[WsConnection] Send error: " + std::string(why));
  }
  pendingSends_.clear();
}

void WsConnection::release() {
  if (handshakeTimer_ != 0) g_source_remove(handshakeTimer_);
  handshakeTimer_ = 0;
  if (connection_ != nullptr) {
    g_signal_handlers_disconnect_by_data(connection_, this);
    g_object_unref(connection_);
    connection_ = nullptr;
  }
  if (cancellable_ != nullptr) {
    g_object_unref(cancellable_);
    cancellable_ = nullptr;
  }
  if (session_ != nullptr) {
    g_object_unref(session_);
    session_ = nullptr;
  }
  // Last: may destroy this object.
  std::shared_ptr<WsConnection> keep = std::move(self_);
}

}  // namespace vantrel
