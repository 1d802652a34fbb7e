// registerFont over HTTP from a local server: a 2xx body registers; error statuses, oversized
// bodies and unreachable servers answer through the error callback.

#include "ui_bridge_fixture.h"

#include "bridges/creator_ui_font_source.h"
#include "test_server.h"

#include <unistd.h>

namespace vantrel::testing {
namespace {

// The registrar records `family:byteCount` and always accepts, so any failure seen here comes from
// the download path. `ok` and `bad` append to `answers`.
class FontDownloadTest : public UIBridgeTest {
 protected:
  void SetUp() override {
    UIBridgeTest::SetUp();
    store().fontRegistrar = [this](const std::string& family, std::optional<std::int32_t>, std::optional<std::string>,
                                   std::span<const std::uint8_t> bytes) {
      registered.push_back(family + ":" + std::to_string(bytes.size()));
      return true;
    };
    run("var answers = []; function ok() { answers.push('ok'); } function bad(m) { answers.push(m); }");
  }
  // Polls at most 2500 times with 2 ms sleeps, about five seconds, pumping so that network answers
  // are delivered. It stops early once `count` answers exist. It never fails on its own; the
  // expectation that follows catches a timeout.
  void awaitAnswers(int count) {
    for (int i = 0; i < 2500 && number("answers.length") < count; ++i) {
      usleep(2000);
      pump();
    }
  }
  static HttpReply reply(int status, std::string body) {
    HttpReply r;
    r.status = status;
    r.body = std::move(body);
    return r;
  }
  TestServer server;
  std::vector<std::string> registered;
};

TEST_F(FontDownloadTest, SuccessfulDownloadsRegister) {
  // The six-byte body reaches the registrar whole, giving "Web:6".
  server.route("/face.ttf", reply(200, "abcdef"));
  eval("_creatorUI.registerFont('Web', '" + server.url("/face.ttf") + "', {}, ok, bad);");
  awaitAnswers(1);
  EXPECT_EQ(text("answers.join()"), "ok");
  EXPECT_EQ(registered, std::vector<std::string>{"Web:6"});
}

TEST_F(FontDownloadTest, ErrorStatusesAreFailures) {
  // A 404 fails even though it carries a body, and that body never reaches the registrar.
  server.route("/gone.ttf", reply(404, "not a font but bytes"));
  eval("_creatorUI.registerFont('Gone', '" + server.url("/gone.ttf") + "', {}, ok, bad);");
  awaitAnswers(1);
  EXPECT_EQ(text("answers.join()"), "registerFont failed: Gone");
  EXPECT_TRUE(registered.empty());
}

TEST_F(FontDownloadTest, OversizedBodiesAreFailures) {
  // One byte over `kMaxFontBytes` is enough to fail.
  server.route("/huge.ttf", reply(200, std::string(kMaxFontBytes + 1, 'x')));
  eval("_creatorUI.registerFont('Huge', '" + server.url("/huge.ttf") + "', {}, ok, bad);");
  awaitAnswers(1);
  EXPECT_EQ(text("answers.join()"), "registerFont failed: Huge");
  EXPECT_TRUE(registered.empty());
}

TEST_F(FontDownloadTest, UnreachableServersAndBadUrlsAreFailures) {
  // Port 1 on loopback is expected to refuse the connection, and a space in the host makes the
  // second URL invalid. Both go through `bad`.
  eval("_creatorUI.registerFont('Closed', 'http://127.0.0.1:1/x.ttf', {}, ok, bad);"
       "_creatorUI.registerFont('Bad', 'http://exa mple.com/x', {}, ok, bad);");
  awaitAnswers(2);
  // The two answers can arrive in either order, so they are sorted before comparing.
  EXPECT_EQ(text("answers.sort().join('|')"), "registerFont failed: Bad|registerFont failed: Closed");
}

}  // namespace
}  // namespace vantrel::testing
