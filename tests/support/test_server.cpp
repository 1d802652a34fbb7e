#include "test_server.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <list>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vantrel::testing {
namespace {

// Compares header names without regard to case, so "Content-Type" matches "content-type". The
// four-iterator std::equal makes names of different length unequal.
bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Copies the headers as name/value pairs in the order the iterator yields them, so a name can
// appear more than once.
HeaderList headerList(SoupMessageHeaders* headers) {
  HeaderList list;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value)) list.emplace_back(name, value);
  return list;
}

std::string bytesText(GBytes* bytes) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // A zero-length GBytes may give a null pointer, which is turned into an empty string.
  return std::string(data == nullptr ? "" : data, size);
}

}  // namespace

// Gives the first header whose name matches case-insensitively, or nullopt when none does.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (sameName(key, name)) return value;
  }
  return std::nullopt;
}

std::size_t RecordedRequest::headerCount(std::string_view name) const {
  return static_cast<std::size_t>(std::count_if(
      headers.begin(), headers.end(), [&](const auto& field) { return sameName(field.first, name); }));
}

// ---------------------------------------------------------------------------------------------

struct TestServer::State {
  // The actions sent to each newly opened connection, and whether its incoming messages are sent
  // back.
  struct Endpoint {
    std::vector<WsServerAction> onOpen;
    bool echo = false;
  };
  // A reply being written in steps on the server thread.
  struct Streamer {
    // Back-pointer used by the static GLib callbacks, which only get the Streamer.
    State* state = nullptr;
    SoupServerMessage* message = nullptr;
    std::shared_ptr<const HttpReply> reply;
    // Bytes of the body written so far, and the index of the next entry of `reply->blocks`.
    std::size_t offset = 0;
    std::size_t nextBlock = 0;
    // Id of the pending step's timeout source; 0 when no step is scheduled.
    guint timer = 0;
    // Set when libsoup finishes the message; after that, no further steps run.
    bool finished = false;
  };

  // The server thread's own context, so that its sources never run on the test thread.
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  SoupServer* server = nullptr;
  std::thread thread;

  mutable std::mutex lock;  // guards the fields below it
  // Replies keyed by exact path; shared so a reply in flight outlives a later `route` for the same
  // path.
  std::map<std::string, std::shared_ptr<const HttpReply>> routes;
  std::map<std::string, Endpoint> endpoints;
  std::vector<RecordedRequest> requests;
  std::vector<WsServerMessage> received;
  std::size_t wsConnections = 0;
  std::vector<int> closeCodes;
  std::vector<HeaderList> wsHeaders;

  // Server thread only.
  std::vector<SoupWebsocketConnection*> peers;
  // A list, because callbacks hold Streamer pointers, and list elements keep their addresses when
  // others are added or erased.
  std::list<Streamer> streamers;

  // Runs `work` on the server thread and blocks the caller until it has run.
  void invokeSync(std::function<void()> work) {
    std::promise<void> done;
    auto future = done.get_future();
    // The promise lives on this stack, which stays alive because the caller waits on the future.
    // The pair is freed by the destroy notify once the source is done.
    auto* job = new std::pair<std::function<void()>, std::promise<void>*>(std::move(work), &done);
    g_main_context_invoke_full(
        context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* pending = static_cast<std::pair<std::function<void()>, std::promise<void>*>*>(data);
          pending->first();
          pending->second->set_value();
          return G_SOURCE_REMOVE;
        },
        job,
        [](gpointer data) {
          delete static_cast<std::pair<std::function<void()>, std::promise<void>*>*>(data);
        });
    future.wait();
  }

  // Libsoup's handler for every path: records the request, picks its reply and starts writing it.
  static void handleHttp(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                         gpointer data) {
    auto* self = static_cast<State*>(data);
    RecordedRequest request;
    request.method = soup_server_message_get_method(message);
    request.path = path;
    // The query is left empty when the URI has none.
    if (const char* query = g_uri_get_query(soup_server_message_get_uri(message))) {
      request.query = query;
    }
    request.headers = headerList(soup_server_message_get_request_headers(message));
    GBytes* body = soup_message_body_flatten(soup_server_message_get_request_body(message));
    request.body = bytesText(body);
    g_bytes_unref(body);

    std::shared_ptr<const HttpReply> reply;
    {
      std::lock_guard<std::mutex> guard(self->lock);
      self->requests.push_back(std::move(request));
      // Looked up by path alone, so "/a?x=1" gets the reply routed at "/a".
      auto found = self->routes.find(path);
      if (found != self->routes.end()) {
        reply = found->second;
      } else {
        // An unknown path gets a default HttpReply with status 404.
        auto missing = std::make_shared<HttpReply>();
        missing->status = 404;
        reply = std::move(missing);
      }
    }
    // Called outside the lock, since writing the reply needs no shared fields.
    self->startReply(message, std::move(reply));
  }

  // Holds a message reference and pauses the message so libsoup sends nothing when the handler
  // returns. The headers come after `delayBeforeHeaders`, even when that delay is zero, from a
  // timeout on the loop.
  void startReply(SoupServerMessage* message, std::shared_ptr<const HttpReply> reply) {
    Streamer& streamer = streamers.emplace_back();
    streamer.state = this;
    streamer.message = SOUP_SERVER_MESSAGE(g_object_ref(message));
    streamer.reply = std::move(reply);
    // Fires when the message is done, whether fully written or abandoned by the client. It cancels
    // any pending step, so no step touches a finished message.
    g_signal_connect(message, "finished", G_CALLBACK(+[](SoupServerMessage*, gpointer data) {
                       auto* s = static_cast<Streamer*>(data);
                       s->finished = true;
                       if (s->timer != 0) g_source_remove(s->timer);
                       s->timer = 0;
                       // Forgotten on the next turn: the message is still emitting.
                       g_main_context_invoke(s->state->context, +[](gpointer p) -> gboolean {
                         auto* done = static_cast<Streamer*>(p);
                         done->state->dropStreamer(done);
                         return G_SOURCE_REMOVE;
                       }, s);
                     }),
                     &streamer);
    soup_server_message_pause(message);
    schedule(streamer, streamer.reply->delayBeforeHeaders, &State::writeHead);
  }

  // Does nothing if the streamer is already gone. Otherwise it cancels the timer and disconnects
  // the handler whose data is this address, drops the message reference and erases the entry,
  // releasing the reply.
  void dropStreamer(Streamer* done) {
    auto found = std::find_if(streamers.begin(), streamers.end(), [&](const Streamer& s) { return &s == done; });
    if (found == streamers.end()) return;
    if (found->timer != 0) g_source_remove(found->timer);
    g_signal_handlers_disconnect_by_data(found->message, done);
    g_object_unref(found->message);
    streamers.erase(found);
  }

  using Step = void (State::*)(Streamer&);
  // Owned by its GSource and deleted by the source's destroy notify.
  struct PendingStep {
    Streamer* streamer;
    Step step;
  };

  // One-shot timeout on the server context. The callback clears `timer` before the step, because
  // returning G_SOURCE_REMOVE destroys the source, and a step that schedules again stores the new
  // id.
  void schedule(Streamer& streamer, std::chrono::milliseconds delay, Step step) {
    GSource* source = g_timeout_source_new(static_cast<guint>(delay.count()));
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
          auto* pending = static_cast<PendingStep*>(data);
          Streamer* s = pending->streamer;
          s->timer = 0;
          if (!s->finished) (s->state->*(pending->step))(*s);
          return G_SOURCE_REMOVE;
        },
        new PendingStep{&streamer, step}, [](gpointer data) { delete static_cast<PendingStep*>(data); });
    streamer.timer = g_source_attach(source, context);
    // The context keeps the source alive until it fires or is removed.
    g_source_unref(source);
  }

  // Appends the headers, so a repeated name is sent twice. Chunked framing sends no length;
  // otherwise Content-Length is the whole body size. The first block follows at once.
  void writeHead(Streamer& s) {
    SoupServerMessage* message = s.message;
    soup_server_message_set_status(message, static_cast<guint>(s.reply->status), nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : s.reply->headers) soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (s.reply->framing == HttpReply::Framing::Chunked) {
      soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    } else {
      soup_message_headers_set_content_length(headers, static_cast<goffset>(s.reply->body.size()));
    }
    writeBlock(s);
  }

  // Each step writes the rest of the body, capped by the next entry of `blocks`. For a 10-byte
  // body with blocks {3,4}, the steps write 3, 4 and then the remaining 3. For a 5-byte body with
  // blocks {10,10}, the steps write 5 and then 0.
  void writeBlock(Streamer& s) {
    const std::string& body = s.reply->body;
    std::size_t size = body.size() - s.offset;
    if (s.nextBlock < s.reply->blocks.size()) size = std::min(size, s.reply->blocks[s.nextBlock]);
    ++s.nextBlock;
    SoupMessageBody* out = soup_server_message_get_response_body(s.message);
    if (size > 0) {
      // The block borrows the route's body, kept alive by its own reference.
      auto* keep = new std::shared_ptr<const HttpReply>(s.reply);
      GBytes* block = g_bytes_new_with_free_func(body.data() + s.offset, size, [](gpointer p) {
        delete static_cast<std::shared_ptr<const HttpReply>*>(p);
      }, keep);
      soup_message_body_append_bytes(out, block);
      g_bytes_unref(block);
    }
    s.offset += size;
    // The body is complete only when every byte is written and every listed block has had its
    // step. An empty body with no blocks finishes in the first step.
    const bool last = s.offset >= body.size() && s.nextBlock >= s.reply->blocks.size();
    if (last) soup_message_body_complete(out);
    // Lets libsoup send what was appended. A zero-size step still unpauses.
    soup_server_message_unpause(s.message);
    if (!last && !s.finished) schedule(s, s.reply->delayBetweenBlocks, &State::writeBlock);
  }

  // Counts the handshake and stores its headers. It then takes a copy of the endpoint, so later
  // `webSocket` calls change only later connections.
  static void handleWebSocket(SoupServer*, SoupServerMessage* message, const char* path,
                              SoupWebsocketConnection* connection, gpointer data) {
    auto* self = static_cast<State*>(data);
    Endpoint endpoint;
    {
      std::lock_guard<std::mutex> guard(self->lock);
      ++self->wsConnections;
      self->wsHeaders.push_back(headerList(soup_server_message_get_request_headers(message)));
      endpoint = self->endpoints[path];
    }
    // The list holds its own reference until the connection closes or the server stops.
    self->peers.push_back(SOUP_WEBSOCKET_CONNECTION(g_object_ref(connection)));
    // Stored on the connection because the signal data is the State. GINT_TO_POINTER(0) is null,
    // so any non-null value means echo.
    g_object_set_data(G_OBJECT(connection), "echo", GINT_TO_POINTER(endpoint.echo ? 1 : 0));
    // Records each message with its binary flag, and echoes it with the same type only while the
    // connection is open.
    g_signal_connect(connection, "message",
                     G_CALLBACK(+[](SoupWebsocketConnection* conn, gint type, GBytes* bytes, gpointer d) {
                       auto* state = static_cast<State*>(d);
                       {
                         std::lock_guard<std::mutex> guard(state->lock);
                         state->received.push_back({type == SOUP_WEBSOCKET_DATA_BINARY, bytesText(bytes)});
                       }
                       if (g_object_get_data(G_OBJECT(conn), "echo") != nullptr &&
                           soup_websocket_connection_get_state(conn) == SOUP_WEBSOCKET_STATE_OPEN) {
                         soup_websocket_connection_send_message(conn, static_cast<SoupWebsocketDataType>(type), bytes);
                       }
                     }),
                     self);
    // Records the close code, then removes the peer and drops its reference on a later iteration.
    g_signal_connect(connection, "closed", G_CALLBACK(+[](SoupWebsocketConnection* conn, gpointer d) {
                       auto* state = static_cast<State*>(d);
                       {
                         std::lock_guard<std::mutex> guard(state->lock);
                         state->closeCodes.push_back(soup_websocket_connection_get_close_code(conn));
                       }
                       auto& list = state->peers;
                       auto found = std::find(list.begin(), list.end(), conn);
                       if (found != list.end()) {
                         list.erase(found);
                         // Dropped on the next turn: the connection is still emitting.
                         g_main_context_invoke(state->context, +[](gpointer c) -> gboolean {
                           g_object_unref(c);
                           return G_SOURCE_REMOVE;
                         }, conn);
                       }
                     }),
                     self);
    // The onOpen actions run in order right after the handshake.
    for (const auto& action : endpoint.onOpen) self->act(connection, action);
  }

  // A connection that is not open ignores every action.
  void act(SoupWebsocketConnection* connection, const WsServerAction& action) {
    if (soup_websocket_connection_get_state(connection) != SOUP_WEBSOCKET_STATE_OPEN) return;
    GBytes* bytes = g_bytes_new(action.data.data(), action.data.size());
    switch (action.kind) {
      case WsServerAction::Kind::SendText:
        soup_websocket_connection_send_message(connection, SOUP_WEBSOCKET_DATA_TEXT, bytes);
        break;
      case WsServerAction::Kind::SendBinary:
        soup_websocket_connection_send_message(connection, SOUP_WEBSOCKET_DATA_BINARY, bytes);
        break;
      case WsServerAction::Kind::Close:
        soup_websocket_connection_close(connection, static_cast<gushort>(action.closeCode),
                                        action.data.empty() ? nullptr : action.data.c_str());
        break;
      case WsServerAction::Kind::Drop:
        // Closes the underlying stream without a WebSocket close handshake.
        g_io_stream_close(soup_websocket_connection_get_io_stream(connection), nullptr, nullptr);
        break;
    }
    g_bytes_unref(bytes);
  }

  // Applies the action to every connected peer, on the server thread, returning once done.
  void actOnPeers(WsServerAction action) {
    invokeSync([this, action] {
      const auto peersNow = peers;  // a close may remove a peer while we iterate
      for (auto* peer : peersNow) act(peer, action);
    });
  }
};

// Starts the server thread and blocks until it reports a port. A port of 0 means listening failed.
TestServer::TestServer() : state_(std::make_shared<State>()) {
  State* s = state_.get();
  s->context = g_main_context_new();
  s->loop = g_main_loop_new(s->context, FALSE);
  std::promise<uint16_t> started;
  auto portFuture = started.get_future();
  // Capturing `started` by reference works because this constructor waits on its future before
  // returning.
  s->thread = std::thread([s, &started] {
    // Made the thread default before the server is created, so the server's sources attach to this
    // context.
    g_main_context_push_thread_default(s->context);
    s->server = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(s->server, nullptr, &State::handleHttp, s, nullptr);
    GError* error = nullptr;
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    // Port 0 lets the system pick a free port, read back from the server's first URI.
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    g_object_unref(loopback);
    uint16_t port = 0;
    if (soup_server_listen(s->server, address, static_cast<SoupServerListenOptions>(0), &error)) {
      GSList* uris = soup_server_get_uris(s->server);
      if (uris != nullptr) port = static_cast<uint16_t>(g_uri_get_port(static_cast<GUri*>(uris->data)));
      g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    } else {
      g_error_free(error);
    }
    g_object_unref(address);
    // Reported before the loop runs; requests that come in before the loop starts are served once
    // it does.
    started.set_value(port);
    g_main_loop_run(s->loop);
    // Runs after the destructor quits the loop. Handlers whose data points at the streamers or
    // State are disconnected before the objects go.
    for (auto& streamer : s->streamers) {
      if (streamer.timer != 0) g_source_remove(streamer.timer);
      g_signal_handlers_disconnect_by_data(streamer.message, &streamer);
      g_object_unref(streamer.message);
    }
    s->streamers.clear();
    for (auto* peer : s->peers) {
      g_signal_handlers_disconnect_by_data(peer, s);
      g_object_unref(peer);
    }
    s->peers.clear();
    soup_server_disconnect(s->server);
    g_object_unref(s->server);
    // Let the server's pending sources run their cleanup before the context goes.
    while (g_main_context_iteration(s->context, FALSE)) {
    }
    g_main_context_pop_thread_default(s->context);
  });
  port_ = portFuture.get();
  if (port_ == 0) throw std::runtime_error("test server could not listen on 127.0.0.1");
}

// The quit is queued on the server thread, and the loop and context are freed only after the
// thread has joined.
TestServer::~TestServer() {
  State* s = state_.get();
  s->invokeSync([s] { g_main_loop_quit(s->loop); });
  s->thread.join();
  g_main_loop_unref(s->loop);
  g_main_context_unref(s->context);
}

std::string TestServer::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::string TestServer::wsUrl(std::string_view path) const {
  return "ws://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Replaces any earlier reply for `path`. Replies already being written keep the old one.
void TestServer::route(const std::string& path, HttpReply reply) {
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->routes[path] = std::make_shared<const HttpReply>(std::move(reply));
}

std::vector<RecordedRequest> TestServer::requests() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->requests;
}

// Each call replaces the endpoint's settings. The libsoup handler is added only the first time a
// path is seen, on the server thread.
void TestServer::webSocket(const std::string& path, std::vector<WsServerAction> onOpen, bool echo) {
  State* s = state_.get();
  bool known = false;
  {
    std::lock_guard<std::mutex> guard(s->lock);
    known = s->endpoints.count(path) > 0;
    s->endpoints[path] = State::Endpoint{std::move(onOpen), echo};
  }
  if (!known) {
    s->invokeSync([s, path] {
      soup_server_add_websocket_handler(s->server, path.c_str(), nullptr, nullptr, &State::handleWebSocket, s,
                                        nullptr);
    });
  }
}

// Sent to every peer connected at the time of the call.
void TestServer::wsSendText(const std::string& text) {
  state_->actOnPeers({WsServerAction::Kind::SendText, text, 0});
}

void TestServer::wsSendBinary(const std::string& bytes) {
  state_->actOnPeers({WsServerAction::Kind::SendBinary, bytes, 0});
}

// Starts the close handshake with `code`; an empty reason sends none.
void TestServer::wsClose(int code, const std::string& reason) {
  state_->actOnPeers({WsServerAction::Kind::Close, reason, code});
}

void TestServer::wsDrop() { state_->actOnPeers({WsServerAction::Kind::Drop, {}, 0}); }

// Each accessor returns a copy taken under the lock.
std::vector<WsServerMessage> TestServer::wsReceived() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->received;
}

std::size_t TestServer::wsConnectionCount() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->wsConnections;
}

std::vector<int> TestServer::wsCloseCodes() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->closeCodes;
}

std::vector<HeaderList> TestServer::wsHandshakeHeaders() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->wsHeaders;
}

}  // namespace vantrel::testing
