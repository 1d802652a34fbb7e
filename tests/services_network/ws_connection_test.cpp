// WebSocket connections against a local server: ids, text both ways, binary frames, close
// codes and reasons, client close, closing a world's connections, failures.

#include "platform/main_loop.h"
#include "services/network/ws_connection_table.h"
#include "test_server.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testing::TestServer;
using testing::WsServerAction;
using Events = std::vector<std::string>;

constexpr auto kWait = std::chrono::seconds(10);

// Events as "open", "message <text>", "close <code>", "error".
struct Recorder {
  std::shared_ptr<Events> events = std::make_shared<Events>();

  WsEventHandler handler() const {
    return [events = events](const WsEvent& event) {
      std::string entry = wsEventName(event.kind);
      if (event.kind == WsEvent::Kind::Message) entry += " " + event.text;
      if (event.kind == WsEvent::Kind::Close) entry += " " + std::to_string(event.code);
      events->push_back(entry);
    };
  }
  bool has(const std::string& event) const {
    return std::find(events->begin(), events->end(), event) != events->end();
  }
  bool waitFor(const std::string& event) const {
    return platform::pumpMainLoopUntil([&] { return has(event); }, kWait);
  }
  std::size_t closeCount() const {
    return static_cast<std::size_t>(
        std::count_if(events->begin(), events->end(), [](const std::string& e) { return e.rfind("close ", 0) == 0; }));
  }
};

void settle() { platform::pumpMainLoop(std::chrono::milliseconds(100)); }

TEST(WsConnection, UnusableUrlsReportErrorAtOnceAndTakeNoId) {
  WsConnectionTable table;
  for (const std::string url : {"not a url", "", "ftp://127.0.0.1/x", "ws://", "ws://127.0.0.1/a\r\nX: y", "/path"}) {
    SCOPED_TRACE(url);
    Recorder recorder;
    EXPECT_EQ(table.open(url, {}, nullptr, recorder.handler()), -1);
    EXPECT_EQ(*recorder.events, Events{"error"});
    settle();
    EXPECT_EQ(*recorder.events, Events{"error"});
  }
  EXPECT_EQ(table.size(), 0u);
}

TEST(WsConnection, IdsCountFromZeroAndAreNeverReused) {
  TestServer server;
  server.webSocket("/ws", {});
  WsConnectionTable table;
  Recorder r;
  EXPECT_EQ(table.open(server.wsUrl("/ws"), {}, nullptr, r.handler()), 0);
  EXPECT_EQ(table.open("bad url", {}, nullptr, r.handler()), -1);
  EXPECT_EQ(table.open(server.wsUrl("/ws"), {}, nullptr, r.handler()), 1);
  EXPECT_EQ(table.open(server.wsUrl("/ws"), {}, nullptr, r.handler()), 2);
  table.close(1);
  EXPECT_EQ(table.open(server.wsUrl("/ws"), {}, nullptr, r.handler()), 3);
  Recorder overHttp;
  EXPECT_EQ(table.open(server.url("/ws"), {}, nullptr, overHttp.handler()), 4);
  EXPECT_TRUE(overHttp.waitFor("open"));
  ::testing::internal::CaptureStdout();
  for (int64_t id : {int64_t{-1}, int64_t{5}, int64_t{1000}, INT64_MIN, INT64_MAX}) {
    table.send(id, "x");
    table.close(id);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(WsConnection, TextBothWaysAndBinaryFramesAsUtf8OrDropped) {
  TestServer server;
  server.webSocket("/echo", {{WsServerAction::Kind::SendText, "welcome", 0}}, /*echo=*/true);
  WsConnectionTable table;
  Recorder r;
  const int64_t id = table.open(server.wsUrl("/echo"), {}, nullptr, r.handler());
  table.send(id, "sent while connecting");
  ASSERT_TRUE(r.waitFor("message sent while connecting"));
  EXPECT_EQ((*r.events)[0], "open");
  EXPECT_EQ((*r.events)[1], "message welcome");

  table.send(id, "h\xc3\xa9llo");
  ASSERT_TRUE(r.waitFor("message h\xc3\xa9llo"));
  server.wsSendBinary("bin \xc3\xa9");
  server.wsSendBinary("\xff\xfe");
  server.wsSendText("after");
  ASSERT_TRUE(r.waitFor("message after"));
  const Events tail(r.events->end() - 2, r.events->end());
  EXPECT_EQ(tail, (Events{"message bin \xc3\xa9", "message after"}));

  const auto received = server.wsReceived();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].data, "sent while connecting");
  EXPECT_FALSE(received[0].binary);
  EXPECT_EQ(received[1].data, "h\xc3\xa9llo");
}

TEST(WsConnection, ServerCloseGivesTheReasonLineAndOneClose) {
  struct Case {
    int code;
    std::string reason;
    std::string line;
  };
  const std::vector<Case> cases = {
      {1000, "bye", "[WsConnection] Close reason: bye\n"},
      {1000, "", "[WsConnection] Close reason: no reason\n"},
      {4321, "custom \xc3\xa9", "[WsConnection] Close reason: custom \xc3\xa9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TestServer server;
    server.webSocket("/ws", {{WsServerAction::Kind::SendText, "hi", 0}, {WsServerAction::Kind::Close, c.reason, c.code}});
    WsConnectionTable table;
    Recorder r;
    ::testing::internal::CaptureStdout();
    const int64_t id = table.open(server.wsUrl("/ws"), {}, nullptr, r.handler());
    const bool closed = r.waitFor("close " + std::to_string(c.code));
    settle();
    table.send(id, "too late");
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(closed);
    EXPECT_EQ(*r.events, (Events{"open", "message hi", "close " + std::to_string(c.code)}));
    EXPECT_EQ(out, c.line + "[WsConnection] Send error: The connection is closed\n");
  }
}

TEST(WsConnection, ClientCloseSendsGoingAwayAndEndsWithOneClose) {
  TestServer server;
  server.webSocket("/ws", {});
  WsConnectionTable table;
  Recorder r;
  const int64_t id = table.open(server.wsUrl("/ws"), {}, nullptr, r.handler());
  ASSERT_TRUE(r.waitFor("open"));
  table.close(id);
  table.close(id);
  ASSERT_TRUE(r.waitFor("close 1001"));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server.wsCloseCodes().size() == 1; }, kWait));
  EXPECT_EQ(server.wsCloseCodes()[0], 1001);
  settle();
  EXPECT_EQ(r.closeCount(), 1u);
  EXPECT_EQ(table.size(), 1u);
  ::testing::internal::CaptureStdout();
  table.send(id, "after close");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[WsConnection] Send error: The connection is closed\n");
}

TEST(WsConnection, CloseWhileConnectingEndsWithOneClose) {
  testing::RawTcpServer silent("");
  WsConnectionTable table;
  Recorder r;
  const int64_t id = table.open("ws://127.0.0.1:" + std::to_string(silent.port()) + "/", {}, nullptr, r.handler());
  table.send(id, "queued");
  ::testing::internal::CaptureStdout();
  table.close(id);
  ASSERT_TRUE(r.waitFor("close 1001"));
  settle();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[WsConnection] Send error: The connection is closed\n");
  EXPECT_EQ(*r.events, Events{"close 1001"});
}

TEST(WsConnection, ClosingAWorldsConnectionsLeavesOthersAlone) {
  TestServer server;
  server.webSocket("/ws", {});
  WsConnectionTable table;
  int worldA = 0;
  int worldB = 0;
  Recorder a;
  Recorder b;
  const int64_t idA = table.open(server.wsUrl("/ws"), {}, &worldA, a.handler());
  const int64_t idB = table.open(server.wsUrl("/ws"), {}, &worldB, b.handler());
  ASSERT_TRUE(a.waitFor("open"));
  ASSERT_TRUE(b.waitFor("open"));
  table.closeAll(&worldA);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server.wsCloseCodes().size() == 1; }, kWait));
  EXPECT_EQ(server.wsCloseCodes()[0], 1001);
  settle();
  EXPECT_EQ(*a.events, Events{"open"});  // nothing reaches a released world

  ::testing::internal::CaptureStdout();
  table.send(idA, "ignored");
  table.close(idA);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  table.send(idB, "still here");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server.wsReceived().size() == 1; }, kWait));
  EXPECT_EQ(server.wsReceived()[0].data, "still here");
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.open(server.wsUrl("/ws"), {}, &worldA, a.handler()), 2);
}

TEST(WsConnection, HeaderFieldsReachTheHandshakeSafely) {
  TestServer server;
  server.webSocket("/ws", {});
  WsConnectionTable table;
  Recorder r;
  ::testing::internal::CaptureStdout();
  table.open(server.wsUrl("/ws"),
             {{"Authorization-Level", "x"}, {"X-Count", "3"}, {"x-count", "4"}, {"X-Evil", "a\r\nInjected: 1"}},
             nullptr, r.handler());
  const bool opened = r.waitFor("open");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[WsConnection] Skipped header \"X-Evil\": invalid value\n");
  ASSERT_TRUE(opened);
  // The server records the handshake after answering it.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server.wsHandshakeHeaders().size() == 1; }, kWait));
  const auto handshakes = server.wsHandshakeHeaders();
  ASSERT_EQ(handshakes.size(), 1u);
  testing::RecordedRequest seen;
  seen.headers = handshakes[0];
  EXPECT_EQ(seen.header("Authorization-Level"), "x");
  EXPECT_EQ(seen.headerCount("X-Count"), 1u);
  EXPECT_EQ(seen.header("X-Count"), "4");
  EXPECT_EQ(seen.header("Injected"), std::nullopt);
}

TEST(WsConnection, FailedConnectionsCloseOnceWithThePlatformCode) {
  testing::RawTcpServer silent("");
  testing::RawTcpServer notWebSocket("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno");
  WsConnectOptions quick;
  quick.handshakeTimeout = std::chrono::seconds(1);
  WsConnectionTable table(quick);
  struct Case {
    std::string url;
    std::optional<int64_t> code;
  };
  const std::vector<Case> cases = {
      {"ws://127.0.0.1:" + std::to_string(testing::closedLocalPort()) + "/", G_IO_ERROR_CONNECTION_REFUSED},
      {"ws://127.0.0.1:" + std::to_string(silent.port()) + "/", G_IO_ERROR_TIMED_OUT},
      {"ws://127.0.0.1:" + std::to_string(notWebSocket.port()) + "/", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Recorder r;
    table.open(c.url, {}, nullptr, r.handler());
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return r.closeCount() > 0; }, kWait));
    settle();
    ASSERT_EQ(r.events->size(), 1u);
    if (c.code) {
      EXPECT_EQ((*r.events)[0], "close " + std::to_string(*c.code));
    }
  }
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// Whatever the peer does wrong, the connection ends with exactly one close and nothing after.
TEST(WsConnection, MisbehavingPeersStillGiveExactlyOneClose) {
  struct Case {
    std::string name;
    std::vector<WsServerAction> onOpen;
    std::optional<int64_t> code;
  };
  const std::vector<Case> cases = {
      {"drop", {{WsServerAction::Kind::Drop, {}, 0}}, std::nullopt},
      {"too big", {{WsServerAction::Kind::SendText, std::string((1 << 20) + 1, 'a'), 0}}, 1009},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server;
    server.webSocket("/ws", c.onOpen);
    WsConnectionTable table;
    Recorder r;
    ::testing::internal::CaptureStdout();
    const int64_t id = table.open(server.wsUrl("/ws"), {}, nullptr, r.handler());
    const bool closed = platform::pumpMainLoopUntil([&] { return r.closeCount() > 0; }, kWait);
    settle();
    table.send(id, "after");
    table.close(id);
    settle();
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(closed);
    EXPECT_EQ(r.closeCount(), 1u);
    EXPECT_EQ(r.events->back().rfind("close ", 0), 0u);
    EXPECT_EQ(r.events->front(), "open");
    if (c.code) {
      EXPECT_EQ(r.events->back(), "close " + std::to_string(*c.code));
    }
  }
}

TEST(WsConnection, TextThatIsNotUtf8IsRepairedBeforeSending) {
  TestServer server;
  server.webSocket("/ws", {});
  WsConnectionTable table;
  Recorder r;
  const int64_t id = table.open(server.wsUrl("/ws"), {}, nullptr, r.handler());
  ASSERT_TRUE(r.waitFor("open"));
  table.send(id, std::string("a\xff" "b\0c", 5));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return server.wsReceived().size() == 1; }, kWait));
  EXPECT_EQ(server.wsReceived()[0].data, std::string("a\xef\xbf\xbd" "b\0c", 7));
}

}  // namespace
}  // namespace vantrel
