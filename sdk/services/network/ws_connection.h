#pragma once
// One WebSocket client connection on libsoup, run on the main loop. Everything it reports
// (open, text messages, close) goes to one handler on the main thread, always on a later turn
// than the call that caused it, and exactly one close ends every connection.

#include "services/network/header_fields.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GUri GUri;
typedef struct _GCancellable GCancellable;
typedef struct _GError GError;
typedef struct _SoupSession SoupSession;
typedef struct _SoupWebsocketConnection SoupWebsocketConnection;

namespace vantrel {

struct WsEvent {
  enum class Kind { Open, Message, Close, Error };
  Kind kind = Kind::Open;
  std::string text;  // Message: the text; Error: why no connection was made, when not a bad URL
  int64_t code = 0;  // Close: the WebSocket close code, or the platform error's code
};
using WsEventHandler = std::function<void(const WsEvent&)>;

// The name scripts receive: "open", "message", "close" or "error".
const char* wsEventName(WsEvent::Kind kind);

struct WsConnectOptions {
  std::chrono::seconds handshakeTimeout{30};
  std::chrono::seconds keepAliveInterval{20};
  // Larger incoming messages close the connection with 1009.
  uint64_t maxMessageSize = 1024 * 1024;
};

class WsConnection : public std::enable_shared_from_this<WsConnection> {
 public:
  static constexpr int kGoingAway = 1001;

  // Starts connecting to an already checked ws, wss, http or https URL. Main thread only.
  static std::shared_ptr<WsConnection> connect(GUri* url, const HeaderFields& headers, WsEventHandler handler,
                                               const WsConnectOptions& options = {});
  ~WsConnection();
  WsConnection(const WsConnection&) = delete;
  WsConnection& operator=(const WsConnection&) = delete;

  // One text frame. Texts sent while connecting go out once open; on a closing or closed
  // connection the send fails with a "[WsConnection] Send error: " line. Invalid UTF-8 is
  // repaired with U+FFFD.
  void sendText(std::string_view text);
  // Closes with `code` and no reason (cancels a connection still being made).
  void close(int code = kGoingAway);
  // From now on nothing reaches the handler; the handler is let go.
  void silence();

 private:
  enum class State { Connecting, Open, Closing, Closed };

  explicit WsConnection(WsEventHandler handler);
  void start(GUri* url, const HeaderFields& headers, const WsConnectOptions& options);
  void connected(SoupWebsocketConnection* connection, GError* error);
  void closedByPeerOrUs();
  void emit(WsEvent event);
  void deliver(const WsEvent& event);
  void failPendingSends(std::string_view why);
  void release();

  WsEventHandler handler_;
  State state_ = State::Connecting;
  bool silenced_ = false;
  bool closePosted_ = false;
  bool timedOut_ = false;
  int requestedCloseCode_ = 0;
  int lastErrorCode_ = 0;
  std::vector<std::string> pendingSends_;
  SoupSession* session_ = nullptr;
  SoupWebsocketConnection* connection_ = nullptr;
  GCancellable* cancellable_ = nullptr;
  unsigned handshakeTimer_ = 0;
  std::shared_ptr<WsConnection> self_;  // kept until libsoup is done with us
};

}  // namespace vantrel
