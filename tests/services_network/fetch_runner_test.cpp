// Fetches of a script in the runner, against servers of the test on 127.0.0.1: a body cut short
// is a rejection naming what came, never a completion; a request a redirect made a GET sends no
// body on later hops; the timing line shows a URL without its password.

#include "child_process.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScript = R"JS(
var u = _creatorUtils;
var pending = 0;
function fetchOne(name, url, options) {
  pending++;
  u.fetch(url, options, function (id, status) {
    console.log("[fetch] " + name + " complete " + status + " " + u.fetchToText(id));
    done();
  }, function (error) {
    console.log("[fetch] " + name + " rejected " + error);
    done();
  });
}
function done() { if (--pending === 0) test.exit(0); }
var progress = {onProgress: function (p) { console.log("[progress] " + p.loaded + " of " + p.total); }};
fetchOne("length", "LENGTH_URL", {});
fetchOne("length with progress", "LENGTH_URL", progress);
fetchOne("chunked", "CHUNKED_URL", {});
fetchOne("chunked with progress", "CHUNKED_URL", progress);
fetchOne("whole", "WHOLE_URL", {});
fetchOne("post", "POST_URL", {forLaunch: true, method: "POST", body: "payload"});
fetchOne("password", "PASSWORD_URL", {});
)JS";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(FetchRunner, CutBodiesFailAndRedirectedRequestsKeepNoBody) {
  const std::string half = "console.log('[fixture] ran');";  // 29 bytes of a 58-byte script
  RawTcpServer length("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 58\r\n\r\n" + half);
  RawTcpServer chunked("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1d\r\n" + half + "\r\n");
  TestServer first;
  TestServer second;
  HttpReply whole;
  whole.body = "whole body";
  second.route("/whole", whole);
  second.route("/app.js", whole);
  HttpReply found;
  found.status = 302;
  found.headers = {{"Location", second.url("/hop")}};
  first.route("/post", found);
  HttpReply temporary;
  temporary.status = 307;
  temporary.headers = {{"Location", "/app.js"}};
  second.route("/hop", temporary);

  std::string pattern = (fs::temp_directory_path() / "vantrel-fetch-runner-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  const std::string passwordUrl = "http://user:s3cr3t@127.0.0.1:" + std::to_string(second.port()) + "/whole";
  std::string code = kScript;
  code = replaced(code, "LENGTH_URL", length.url("/app.js"));
  code = replaced(code, "LENGTH_URL", length.url("/app.js"));
  code = replaced(code, "CHUNKED_URL", chunked.url("/app.js"));
  code = replaced(code, "CHUNKED_URL", chunked.url("/app.js"));
  code = replaced(code, "WHOLE_URL", second.url("/whole"));
  code = replaced(code, "POST_URL", first.url("/post"));
  code = replaced(code, "PASSWORD_URL", passwordUrl);
  std::ofstream(folder / "fetches.js") << code;
  ChildProcess runner(VANTREL_SCRIPT_BINARY, {"--timeout", "60", (folder / "fetches.js").string()},
                      {"XDG_DATA_HOME=" + (folder / "data").string()});
  EXPECT_EQ(runner.end(0, std::chrono::seconds(60)), 0) << runner.transcript();

  const std::string lengthCut = "rejected connection closed after 29 of 58 bytes";
  const std::string chunkedCut = "rejected connection closed after 29 bytes of a chunked body, before its end";
  EXPECT_EQ(runner.count("[fetch] length " + lengthCut), 1) << runner.transcript();
  EXPECT_EQ(runner.count("[fetch] length with progress " + lengthCut), 1) << runner.transcript();
  EXPECT_EQ(runner.count("[fetch] chunked " + chunkedCut), 1) << runner.transcript();
  EXPECT_EQ(runner.count("[fetch] chunked with progress " + chunkedCut), 1) << runner.transcript();
  EXPECT_EQ(runner.count("[fetch] whole complete 200 whole body"), 1) << runner.transcript();
  EXPECT_EQ(runner.count("[fetch] post complete 200 whole body"), 1) << runner.transcript();
  EXPECT_EQ(runner.count("[fetch] password complete 200 whole body"), 1) << runner.transcript();
  EXPECT_EQ(runner.count("[fixture]"), 0) << runner.transcript();
  // Progress reports what came of a cut body, and no final event claims the whole.
  EXPECT_GE(runner.count("[progress] 29 of 58"), 1) << runner.transcript();
  EXPECT_EQ(runner.count("[progress] 58 of"), 0) << runner.transcript();

  // The request that became a GET at the 302 keeps no body through the 307.
  const auto hops = second.requests();
  int later = 0;
  for (const auto& hop : hops) {
    if (hop.path != "/hop" && hop.path != "/app.js") continue;
    ++later;
    EXPECT_EQ(hop.method, "GET") << hop.path;
    EXPECT_EQ(hop.body, "") << hop.path;
  }
  EXPECT_EQ(later, 2);

  // The timing line names the URL without its password; no line shows the password.
  EXPECT_EQ(runner.count("[Fetch] http://user@127.0.0.1:" + std::to_string(second.port()) + "/whole time: "), 1)
      << runner.transcript();
  EXPECT_EQ(runner.transcript().find("s3cr3t"), std::string::npos) << runner.transcript();
  std::error_code error;
  fs::remove_all(folder, error);
}

}  // namespace
}  // namespace vantrel::testing
