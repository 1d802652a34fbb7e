// Entries that forward to the managers: WebSockets, service plug-ins, storage, media players.

#include "services/media_player_manager.h"
#include "test_server.h"
#include "utils_world.h"

namespace vantrel::testing {
namespace {

using ManagerEntries = UtilsWorld;

// Exercises the _creatorUtils entries that hand work to the engine's managers: WebSocket open,
// send and close; service registration and calls; per-project local storage; and audio and video
// players. Each test calls the entries from script, then checks what the script's callbacks
// reported, what the TestServer saw, or the manager's state. Several tests pass bad ids such as
// NaN, negatives, fractions, huge numbers or unused numbers, and expect them to be ignored. Socket
// ids count up from 0 and are not reused after a world is released.
TEST_F(ManagerEntries, WebSocketsReportToTheirCallbackAndBadUrlsErrAtOnce) {
  TestServer server;
  server.webSocket("/echo", {}, true);
  eval("var events = []; function on(e, d) { events.push(e + ' ' + d); if (e === 'open') "
       "_creatorUtils.websocketSend(socket, 'ping'); if (e === 'message') test.report(events.join()); }");
  // An unparsable URL returns -1 and calls the callback with 'error' during the call, so events
  // already holds that event when the expression is read.
  EXPECT_EQ(text("_creatorUtils.websocketOpen('no url', on) + ' ' + events.join()"), "-1 error undefined");
  // Header values are converted to text: the number 7 arrives as "7" in the handshake.
  eval("var socket = _creatorUtils.websocketOpen('" + server.wsUrl("/echo") + "', on, {'X-Token': 7});");
  // The refused open took no id, so this socket gets 0.
  EXPECT_EQ(text("socket"), "0");
  platform::pumpMainLoopUntil([&] { return !reports.empty(); }, std::chrono::seconds(20));
  // The earlier 'error' event stays first. The open handler sends ping, and the echoed message
  // triggers the report.
  EXPECT_EQ(takeReports(), std::vector<std::string>{"error undefined,open undefined,message ping"});
  const std::vector<HeaderList> handshakes = server.wsHandshakeHeaders();
  ASSERT_EQ(handshakes.size(), 1u);
  bool token = false;
  // The header name is matched regardless of case.
  for (const auto& [name, value] : handshakes[0]) token |= (g_ascii_strcasecmp(name.c_str(), "X-Token") == 0 && value == "7");
  EXPECT_TRUE(token);

  // Only closing socket 0 has an effect; NaN, -1, 1e300 and the unused id 99 are ignored.
  eval("_creatorUtils.websocketClose(socket); _creatorUtils.websocketSend(NaN, 'x'); _creatorUtils.websocketSend(-1, 'x');"
       "_creatorUtils.websocketClose(1e300); _creatorUtils.websocketClose(99);");
  // A close started from script is reported with code 1001.
  platform::pumpMainLoopUntil([&] { return text("events[events.length - 1]") == "close 1001"; }, std::chrono::seconds(20));
  EXPECT_EQ(text("events[events.length - 1]"), "close 1001");
}

TEST_F(ManagerEntries, ReleasingAWorldClosesItsSocketsAndSilencesThem) {
  TestServer server;
  server.webSocket("/echo", {}, true);
  // A boot world runs first, so the project opened next is a separate world that quit can release.
  engine->run("var boot = true;");
  eval(openProjectCall("_creatorUtils.websocketOpen('" + server.wsUrl("/echo") +
                       "', function (e, d) { test.report('project ' + e + ' ' + d); });"));
  pump();
  platform::pumpMainLoopUntil([&] { return !reports.empty(); }, std::chrono::seconds(20));
  EXPECT_EQ(takeReports(), std::vector<std::string>{"project open undefined"});
  eval("_creatorUtils.quit();");
  pump();
  platform::pumpMainLoopUntil([&] { return !server.wsCloseCodes().empty(); }, std::chrono::seconds(20));
  // Releasing the project's world closes its socket with code 1001.
  EXPECT_EQ(server.wsCloseCodes(), std::vector<int>{1001});
  platform::pumpMainLoop(std::chrono::milliseconds(50));
  // The released world's callback hears nothing about that close.
  EXPECT_TRUE(takeReports().empty());
  // The id stays taken: the next socket gets the next one.
  EXPECT_EQ(text("_creatorUtils.websocketOpen('" + server.wsUrl("/echo") + "', function () {})"), "1");
}

TEST_F(ManagerEntries, ServiceEntriesAnswerForNamesAndClosedSessions) {
  // The factory is not invoked in this test; only the registered name matters.
  engine->registerService("echo", [](const std::optional<nlohmann::json>&, ServiceChannel) {
    return std::make_shared<ServiceInstance>();
  });
  // Names match case-sensitively, and a missing name gives false.
  EXPECT_EQ(text("[_creatorUtils.isServiceSupported('echo'), _creatorUtils.isServiceSupported('Echo'),"
                 " _creatorUtils.isServiceSupported()].join()"),
            "true,false,false");
  EXPECT_EQ(text("_creatorUtils.serviceOpen('nothing', '', function () {})"), "-1");
  eval("_creatorUtils.serviceCall(5, 'm', '[]', function () { test.report('done'); },"
       " function (message) { test.report(typeof message + ' ' + message); }); test.report('returned');");
  // A call on a session that was never opened rejects with a plain string during the call, before
  // 'returned' is reported.
  EXPECT_EQ(takeReports(), (std::vector<std::string>{"string Service call on a closed session", "returned"}));
  // Closing a NaN id or an unopened session must simply return.
  eval("_creatorUtils.serviceClose(NaN); _creatorUtils.serviceClose(1);");
}

TEST_F(ManagerEntries, StorageKeepsTextsPerProjectAndMissingKeysAreUndefined) {
  // The storage name includes the process id so runs do not share values. The files go to the
  // private XDG_DATA_HOME that UtilsWorld sets up.
  eval("_creatorUtils.localStorageSetStorage('bridge-test-" + std::to_string(getpid()) + "');");
  EXPECT_EQ(text("typeof _creatorUtils.localStorageGetValue('missing')"), "undefined");
  // Setting a key with no value stores the text 'undefined', as the next two checks show.
  eval("_creatorUtils.localStorageSetValue('k', 'v'); _creatorUtils.localStorageSetValue('only key');");
  EXPECT_EQ(text("_creatorUtils.localStorageGetValue('k')"), "v");
  EXPECT_EQ(text("_creatorUtils.localStorageGetValue('only key')"), "undefined");
  EXPECT_EQ(text("typeof _creatorUtils.localStorageGetValue('only key')"), "string");
  eval("_creatorUtils.localStorageRemoveValue('k');");
  EXPECT_EQ(text("typeof _creatorUtils.localStorageGetValue('k')"), "undefined");
  eval("_creatorUtils.localStorageSetStorage('bridge-other-" + std::to_string(getpid()) + "');");
  // Another storage name has its own keys, so the value set above is absent.
  EXPECT_EQ(text("typeof _creatorUtils.localStorageGetValue('only key')"), "undefined");
}

TEST_F(ManagerEntries, MediaEntriesForwardAndRefuseBadUrlsAndIds) {
  catchExceptions();
  // Empty or unparsable URLs create no player and return -1.
  EXPECT_EQ(text("_creatorUtils.createAudioPlayer('', function () {})"), "-1");
  EXPECT_EQ(text("_creatorUtils.createVideoPlayer('not a url at all', function () {})"), "-1");
  // Queries on bad ids answer 0.
  EXPECT_EQ(text("[_creatorUtils.getMediaPlayerTime(NaN), _creatorUtils.getMediaPlayerDuration(-1),"
                 " _creatorUtils.getMediaPlayerTime(1e300)].join()"),
            "0,0,0");
  eval("_creatorUtils.updateMediaPlayerVolume(NaN, 2); _creatorUtils.updateMediaPlayerPlaying(0.5, true);"
       "_creatorUtils.updateMediaPlayerLoop(-4, true); _creatorUtils.setMediaPlayerTime(99, NaN);"
       "_creatorUtils.removeMediaPlayer(99); _creatorUtils.removeMediaPlayer();");
  EXPECT_TRUE(exceptions.empty());
  // No player was created, and the updates on bad ids did not create one.
  EXPECT_TRUE(engine->mediaPlayerManager().activePlayerIds().empty());
}

}  // namespace
}  // namespace vantrel::testing
