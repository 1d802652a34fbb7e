// Fetches of a script in the runner, against servers of the test on 127.0.0.1: a body cut short
// is a rejection naming what came, never a completion; a request a redirect made a GET sends no
// body on later hops; the timing line shows a URL without its password; a body that decodes past
// the bound fails naming it while the runner stays small; a brotli body says whether it ended.

#include "child_process.h"
#include "compressed_bodies.h"
#include "runner_script.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// The runner alone takes about 40 MiB (130 under the address sanitizer), a body at the bound 256 MiB
// more. The sanitizer keeps freed blocks in its quarantine (up to 256 MiB) before reusing them.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kBombPeakMiB = 512 + 256;
#else
constexpr long kBombPeakMiB = 512;
#endif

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

// Fetches one after another, so that at most one body is held at a time: each line names the
// fetch and how it ended.
constexpr const char* kSequenceScript = R"JS(
var u = _creatorUtils;
var fetches = FETCHES;
function next(index) {
  if (index === fetches.length) { test.exit(0); return; }
  var f = fetches[index];
  var options = f.options || {};
  if (f.progress) {
    options.onProgress = function (p) { if (p.loaded > 300 * 1048576) console.log("[progress] past 300 MiB"); };
  }
  u.fetch(f.url, options, function (id, status) {
    var text = f.read ? " " + u.fetchToText(id) : "";
    u.disposeFetch(id);
    console.log("[fetch] " + f.name + " complete " + status + text);
    next(index + 1);
  }, function (error) {
    console.log("[fetch] " + f.name + " rejected " + error);
    next(index + 1);
  });
}
next(0);
)JS";

// The script above with its fetches, written into a private folder; the folder goes with it.
struct SequenceScript {
  explicit SequenceScript(const std::string& fetches) {
    std::string pattern = (fs::temp_directory_path() / "vantrel-fetch-runner-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) folder = pattern;
    std::ofstream(file()) << replaced(kSequenceScript, "FETCHES", fetches);
  }
  ~SequenceScript() {
    std::error_code error;
    fs::remove_all(folder, error);
  }
  fs::path file() const { return folder / "fetches.js"; }
  fs::path folder;
};

// A gzip body of 2 GiB of zeros (2 MiB on the wire) is refused once what it decodes to passes the
// bound, in a plain fetch and a launch fetch with progress alike; the runner's own peak
// memory stays near the bound, where keeping the body took gigabytes.
TEST(FetchRunner, ABodyThatDecodesPastTheBoundFailsNamingItAndMemoryStaysNearTheBound) {
  TestServer server;
  HttpReply bomb;
  bomb.body = gzipBomb(2048);
  bomb.headers = {{"Content-Encoding", "gzip"}, {"Content-Type", "application/javascript"}};
  server.route("/bomb.js", bomb);
  const std::string url = server.url("/bomb.js");
  const SequenceScript script("[{name: 'plain', url: '" + url + "'}, {name: 'launch', url: '" + url +
                              "', options: {forLaunch: true}, progress: true}]");
  const ScriptRun run = runCommand("env XDG_DATA_HOME='" + (script.folder / "data").string() + "' '" +
                                   scriptRunnerBinary() + "' --timeout 120 '" + script.file().string() + "' 2>&1");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string line = " rejected gzip compressed body larger than 256 MiB once decoded\n";
  for (const char* name : {"plain", "launch"}) {
    EXPECT_NE(run.output.find(std::string("[fetch] ") + name + line), std::string::npos) << name << "\n" << run.output;
  }
  EXPECT_EQ(run.output.find("[progress] past 300 MiB"), std::string::npos) << run.output;
  const long peakMiB = run.peakKiB / 1024;
  std::printf("peak memory of the runner: %ld MiB\n", peakMiB);
  EXPECT_LT(peakMiB, kBombPeakMiB);
}

// A brotli body whose stream stops inside a whole frame fails as a cut gzip body does, in a fetch
// and a launch fetch; a whole one completes; nothing is said on standard error.
TEST(FetchRunner, ABrotliBodySaysWhetherItsStreamEnded) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "console.log('[fixture] line " + std::to_string(i * i) + " of the project');\n";
  const std::string packed = brotliEncoded(text);
  const std::string cut = packed.substr(0, packed.size() / 2);
  const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Encoding: br\r\n";
  RawTcpServer cutInLength(head + "Content-Length: " + std::to_string(cut.size()) + "\r\n\r\n" + cut);
  char size[32];
  std::snprintf(size, sizeof size, "%zx", cut.size());
  RawTcpServer cutInChunks(head + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + cut + "\r\n0\r\n\r\n");
  RawTcpServer whole(head + "Content-Length: " + std::to_string(packed.size()) + "\r\n\r\n" + packed);
  const SequenceScript script(
      "[{name: 'cut', url: '" + cutInLength.url("/app.js") + "'}, {name: 'cut chunked', url: '" +
      cutInChunks.url("/app.js") + "', progress: true}, {name: 'cut launch', url: '" + cutInLength.url("/app.js") +
      "', options: {forLaunch: true}}, {name: 'whole', url: '" + whole.url("/app.js") +
      "', read: true}, {name: 'whole launch', url: '" + whole.url("/app.js") +
      "', options: {forLaunch: true}, progress: true}]");
  ChildProcess runner(VANTREL_SCRIPT_BINARY, {"--timeout", "60", script.file().string()},
                      {"XDG_DATA_HOME=" + (script.folder / "data").string()}, true);
  EXPECT_EQ(runner.end(0, std::chrono::seconds(60)), 0) << runner.transcript();
  const std::string ended = " rejected br compressed body ended early";
  EXPECT_EQ(runner.count("[fetch] cut" + ended), 1) << runner.transcript();
  EXPECT_EQ(runner.count("[fetch] cut chunked" + ended), 1) << runner.transcript();
  EXPECT_EQ(runner.count("[fetch] cut launch" + ended), 1) << runner.transcript();
  EXPECT_EQ(runner.count("[fetch] whole complete 200 " + text.substr(0, text.find('\n'))), 1) << runner.transcript();
  EXPECT_EQ(runner.count("[fetch] whole launch complete 200"), 1) << runner.transcript();
  EXPECT_EQ(runner.transcript().find("CRITICAL"), std::string::npos) << runner.transcript();
  EXPECT_EQ(runner.transcript().find("WARNING"), std::string::npos) << runner.transcript();
}

}  // namespace
}  // namespace vantrel::testing
