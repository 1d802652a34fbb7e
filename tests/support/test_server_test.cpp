// The test servers answer as configured and record what they were sent.

#include "test_server.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>
#include <string>
#include <vector>

namespace vantrel::testing {
namespace {

// Holds what send() gives back: status, body and headers when a body was read, otherwise only the
// libsoup error text, with status left at 0.
struct Response {
  guint status = 0;
  std::string body;
  std::string error;
  HeaderList headers;
};

// Makes a new session per call with a 10-second timeout and sends synchronously, so the server
// must run off the test thread. A request body is attached only when non-empty, with content type
// text/plain; that is what the POST check on Content-Type relies on.
Response send(const std::string& method, const std::string& url, const std::string& body = {}) {
  SoupSession* session = soup_session_new_with_options("timeout", 10, nullptr);
  SoupMessage* message = soup_message_new(method.c_str(), url.c_str());
  if (!body.empty()) {
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    soup_message_set_request_body_from_bytes(message, "text/plain", bytes);
    g_bytes_unref(bytes);
  }
  Response response;
  GError* error = nullptr;
  GBytes* received = soup_session_send_and_read(session, message, nullptr, &error);
  if (received != nullptr) {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(received, &size));
    // The data pointer can be null for an empty body; the size is then 0, so the body ends up
    // empty.
    response.body.assign(data == nullptr ? "" : data, size);
    g_bytes_unref(received);
    response.status = soup_message_get_status(message);
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_message_get_response_headers(message));
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) response.headers.emplace_back(name, value);
  } else {
    // No bytes means the call failed and filled in error, so its message is copied before the
    // error is freed.
    response.error = error->message;
    g_error_free(error);
  }
  g_object_unref(message);
  g_object_unref(session);
  return response;
}

// Returns the first header whose name matches regardless of case; an absent header and an empty
// value both give "", which the cases table uses for "no such header".
std::string headerOf(const Response& response, const std::string& name) {
  for (const auto& [key, value] : response.headers) {
    if (g_ascii_strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  }
  return {};
}

TEST(TestServer, AnswersRoutesWithTheirFramingAndRecordsRequests) {
  TestServer server;
  HttpReply plain;
  plain.status = 201;
  plain.body = "hello";
  plain.headers = {{"X-Reply", "yes"}};
  server.route("/plain", plain);

  HttpReply chunked;
  chunked.body = std::string(10000, 'a') + std::string(5000, 'b');
  chunked.framing = HttpReply::Framing::Chunked;
  // Blocks of 1 + 4000 + 4000 = 8001 bytes leave 6999 of the 15000 for one last block: four writes
  // with 20 ms between them.
  chunked.blocks = {1, 4000, 4000};
  chunked.delayBetweenBlocks = std::chrono::milliseconds(20);
  server.route("/chunked", chunked);

  HttpReply late;
  late.body = "late";
  // One block of 2 sends "la", and the leftover "te" follows 50 ms later; the framing is still
  // Content-Length, so the header reads 4.
  late.blocks = {2};
  late.delayBeforeHeaders = std::chrono::milliseconds(100);
  late.delayBetweenBlocks = std::chrono::milliseconds(50);
  server.route("/late", late);

  struct Case {
    std::string path;
    guint status;
    std::string body;
    std::string contentLength;
    std::string transferEncoding;
  };
  // A chunked reply must carry no Content-Length, and an unknown path must answer 404 with
  // Content-Length 0.
  const std::vector<Case> cases = {
      {"/plain", 201, "hello", "5", ""},
      {"/chunked", 200, chunked.body, "", "chunked"},
      {"/late", 200, "late", "4", ""},
      {"/missing", 404, "", "0", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Response response = send("GET", server.url(c.path));
    EXPECT_EQ(response.error, "");
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.body, c.body);
    EXPECT_EQ(headerOf(response, "Content-Length"), c.contentLength);
    EXPECT_EQ(headerOf(response, "Transfer-Encoding"), c.transferEncoding);
  }
  // This extra GET is recorded too, which is why the count below adds 2.
  EXPECT_EQ(headerOf(send("GET", server.url("/plain")), "X-Reply"), "yes");

  send("POST", server.url("/plain?a=1&b=2"), "payload");
  const auto requests = server.requests();
  // Four table cases, the X-Reply GET and the POST make six requests.
  ASSERT_EQ(requests.size(), cases.size() + 2);
  const RecordedRequest& post = requests.back();
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.path, "/plain");
  EXPECT_EQ(post.query, "a=1&b=2");
  EXPECT_EQ(post.body, "payload");
  // The lower-case name still finds the Content-Type field, since lookup ignores letter case.
  EXPECT_EQ(post.header("content-type"), "text/plain");
  EXPECT_EQ(post.headerCount("Content-Type"), 1u);
  EXPECT_EQ(post.header("X-Absent"), std::nullopt);
}

TEST(TestServer, RawServerSendsItsBytesVerbatimAndClosedPortRefuses) {
  // Connection: close and an exact Content-Length of 3 let the client read "abc" and stop; the
  // X-Odd value shows the bytes reach the client unchanged.
  RawTcpServer raw("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nX-Odd: +12\r\nConnection: close\r\n\r\nabc");
  const Response response = send("GET", raw.url("/"));
  EXPECT_EQ(response.status, 200u);
  EXPECT_EQ(response.body, "abc");
  EXPECT_EQ(headerOf(response, "X-Odd"), "+12");
  EXPECT_EQ(raw.connectionCount(), 1u);

  // The port was bound and then released, so the connection is refused and send returns an error
  // text with no body.
  const Response refused = send("GET", "http://127.0.0.1:" + std::to_string(closedLocalPort()) + "/");
  EXPECT_NE(refused.error, "");
}

// Filled in by the connect and signal callbacks, which run on the test thread's default main
// context while pumpUntil iterates it.
struct ClientSocket {
  SoupWebsocketConnection* connection = nullptr;
  std::vector<std::string> texts;
  std::vector<std::string> binaries;
  bool closed = false;
  int closeCode = 0;
  std::string closeReason;
};

// Runs non-blocking iterations of the default context with a 1 ms sleep until done() holds; after
// 10 s it returns false, so ASSERT_TRUE fails the test instead of hanging it.
bool pumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

TEST(TestServer, WebSocketEndpointSendsRecordsEchoesAndCloses) {
  TestServer server;
  // Two onOpen actions in order: the text "welcome", then two bytes built with an explicit length
  // so the zero byte is kept.
  server.webSocket("/ws",
                   {{WsServerAction::Kind::SendText, "welcome", 0},
                    {WsServerAction::Kind::SendBinary, std::string("\xff\x00", 2), 0}},
                   /*echo=*/true);
  SoupSession* session = soup_session_new();
  SoupMessage* message = soup_message_new("GET", server.wsUrl("/ws").c_str());
  // A custom handshake header, checked later through wsHandshakeHeaders.
  soup_message_headers_append(soup_message_get_request_headers(message), "X-Token", "t1");
  ClientSocket client;
  soup_session_websocket_connect_async(
      session, message, nullptr, nullptr, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* c = static_cast<ClientSocket*>(data);
        // The error is ignored: a failed handshake leaves connection null, and the first pumpUntil
        // then times out.
        c->connection = soup_session_websocket_connect_finish(SOUP_SESSION(source), result, nullptr);
        if (c->connection == nullptr) return;
        // The unary + turns each capture-less lambda into a plain function pointer for G_CALLBACK;
        // `client` outlives every callback because it stays on the stack until the test ends.
        g_signal_connect(c->connection, "message",
                         G_CALLBACK(+[](SoupWebsocketConnection*, gint type, GBytes* bytes, gpointer d) {
                           auto* cs = static_cast<ClientSocket*>(d);
                           gsize size = 0;
                           const auto* p = static_cast<const char*>(g_bytes_get_data(bytes, &size));
                           (type == SOUP_WEBSOCKET_DATA_TEXT ? cs->texts : cs->binaries).emplace_back(p, size);
                         }),
                         c);
        g_signal_connect(c->connection, "closed", G_CALLBACK(+[](SoupWebsocketConnection* conn, gpointer d) {
                           auto* cs = static_cast<ClientSocket*>(d);
                           cs->closed = true;
                           cs->closeCode = soup_websocket_connection_get_close_code(conn);
                           const char* reason = soup_websocket_connection_get_close_data(conn);
                           cs->closeReason = reason == nullptr ? "" : reason;
                         }),
                         c);
      },
      &client);
  // Waiting for the binary message is enough, since the actions run in order and the text comes
  // first.
  ASSERT_TRUE(pumpUntil([&] { return client.connection != nullptr && client.binaries.size() == 1; }));
  EXPECT_EQ(client.texts, std::vector<std::string>{"welcome"});
  EXPECT_EQ(client.binaries[0], std::string("\xff\x00", 2));
  EXPECT_EQ(server.wsConnectionCount(), 1u);
  const auto handshakes = server.wsHandshakeHeaders();
  ASSERT_EQ(handshakes.size(), 1u);
  bool sawToken = false;
  // The header name is compared with exact letter case here.
  for (const auto& [name, value] : handshakes[0]) sawToken |= (name == "X-Token" && value == "t1");
  EXPECT_TRUE(sawToken);

  // With echo on, the server sends this back as the second text and records it as the one message
  // received.
  soup_websocket_connection_send_text(client.connection, "ping me");
  ASSERT_TRUE(pumpUntil([&] { return client.texts.size() == 2; }));
  EXPECT_EQ(client.texts[1], "ping me");
  ASSERT_EQ(server.wsReceived().size(), 1u);
  EXPECT_EQ(server.wsReceived()[0].data, "ping me");
  EXPECT_FALSE(server.wsReceived()[0].binary);

  // Goes to every open peer; here that is just this client, as its third text.
  server.wsSendText("pushed");
  ASSERT_TRUE(pumpUntil([&] { return client.texts.size() == 3; }));
  server.wsClose(4001, "bye");
  // Waits for both sides: the client's closed signal and the server's recorded close code.
  ASSERT_TRUE(pumpUntil([&] { return client.closed && server.wsCloseCodes().size() == 1; }));
  EXPECT_EQ(client.closeCode, 4001);
  EXPECT_EQ(client.closeReason, "bye");

  g_object_unref(client.connection);
  g_object_unref(message);
  g_object_unref(session);
}

}  // namespace
}  // namespace vantrel::testing
