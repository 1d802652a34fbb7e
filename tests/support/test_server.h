#pragma once
// An HTTP and WebSocket server for tests: libsoup on 127.0.0.1, an ephemeral port, running on
// its own thread with its own main context, so the test's main loop stays free for the client.
// Every getter is safe from the test thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// What a route answers.
struct HttpReply {
  enum class Framing { ContentLength, Chunked };

  int status = 200;
  std::string body;
  HeaderList headers;
  Framing framing = Framing::ContentLength;
  // Sizes of the blocks the body is written in; what they leave over goes as one last block.
  // Empty: the whole body at once.
  std::vector<std::size_t> blocks;
  std::chrono::milliseconds delayBeforeHeaders{0};
  std::chrono::milliseconds delayBetweenBlocks{0};
};

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string query;
  HeaderList headers;  // in the order received, names as the server's parser gives them
  std::string body;

  // The value of the first field of that name (letter case ignored), if any.
  std::optional<std::string> header(std::string_view name) const;
  std::size_t headerCount(std::string_view name) const;
};

// One step the server takes on a WebSocket connection as soon as it opens.
struct WsServerAction {
  // Drop: the TCP connection goes away without a close frame.
  enum class Kind { SendText, SendBinary, Close, Drop };
  Kind kind = Kind::SendText;
  std::string data;  // text, bytes or close reason
  int closeCode = 1000;
};

struct WsServerMessage {
  bool binary = false;
  std::string data;
};

class TestServer {
 public:
  TestServer();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  uint16_t port() const { return port_; }
  // "http://127.0.0.1:<port>" + path; wsUrl gives the "ws://" form.
  std::string url(std::string_view path) const;
  std::string wsUrl(std::string_view path) const;

  // Answers requests to `path` (exact match); unknown paths get 404 with an empty body.
  void route(const std::string& path, HttpReply reply);

  std::vector<RecordedRequest> requests() const;

  // A WebSocket endpoint: the actions run in order when a client connects; with echo, every
  // message received is sent back with the same kind.
  void webSocket(const std::string& path, std::vector<WsServerAction> onOpen, bool echo = false);
  // To every open WebSocket peer.
  void wsSendText(const std::string& text);
  void wsSendBinary(const std::string& bytes);
  void wsClose(int code, const std::string& reason);
  void wsDrop();

  std::vector<WsServerMessage> wsReceived() const;
  std::size_t wsConnectionCount() const;  // handshakes accepted so far
  // Close codes the server saw, one per closed connection, in closing order.
  std::vector<int> wsCloseCodes() const;
  // Header fields of the WebSocket handshakes, one list per connection.
  std::vector<HeaderList> wsHandshakeHeaders() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  uint16_t port_ = 0;
};

// A bare TCP listener on 127.0.0.1 for replies no HTTP server would send: each connection has
// its request head read (up to the blank line) and then gets `reply` verbatim and is closed.
// An empty reply keeps every connection open and silent until the server is destroyed.
class RawTcpServer {
 public:
  explicit RawTcpServer(std::string reply);
  ~RawTcpServer();
  RawTcpServer(const RawTcpServer&) = delete;
  RawTcpServer& operator=(const RawTcpServer&) = delete;

  uint16_t port() const { return port_; }
  std::string url(std::string_view path) const;
  std::size_t connectionCount() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
  uint16_t port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on (bound once, then released).
uint16_t closedLocalPort();

}  // namespace vantrel::testing
