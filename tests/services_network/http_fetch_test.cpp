// HTTP fetch against local servers: statuses and bodies, what the server sees, progress,
// multipart uploads, rejections and the timing line.

#include "compressed_bodies.h"
#include "fetch_runner.h"
#include "services/buffers.h"
#include "services/network/user_agent.h"
#include "test_server.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using testing::HttpReply;
using testing::RawTcpServer;
using testing::TestServer;

std::string bufferText(int64_t id) {
  const auto bytes = Buffers::get(id);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<stale>");
}

HttpReply reply(int status, std::string body) {
  HttpReply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

TEST(HttpFetch, EveryStatusCompletesWithTheBodyInABuffer) {
  TestServer server;
  server.route("/ok", reply(200, "hello"));
  server.route("/empty", reply(200, ""));
  server.route("/error", reply(500, "oops"));
  server.route("/created", reply(201, std::string("\0\1\2", 3)));
  HttpReply moved = reply(302, "moved");
  moved.headers = {{"Location", "/ok"}};
  server.route("/moved", moved);
  HttpReply toFile = reply(302, "not followed");
  toFile.headers = {{"Location", "file:///etc/passwd"}};
  server.route("/to-file", toFile);
  struct Case {
    std::string path;
    int64_t status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"/ok", 200, "hello"}, {"/empty", 200, ""}, {"/error", 500, "oops"},
      {"/missing", 404, ""}, {"/created", 201, std::string("\0\1\2", 3)},
      {"/moved", 200, "hello"},
  };
  HttpFetch fetch;
  for (bool withProgress : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path + (withProgress ? " progress" : " plain"));
      ::testing::internal::CaptureStdout();
      const FetchRun run = runFetch(fetch, get(server.url(c.path)), withProgress);
      const std::string out = ::testing::internal::GetCapturedStdout();
      EXPECT_FALSE(run.settledDuringStart);
      EXPECT_EQ(run.settleCount, 1);
      ASSERT_TRUE(run.bufferId.has_value()) << run.rejection.value_or("");
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(bufferText(*run.bufferId), c.body);
      EXPECT_TRUE(std::regex_match(out, std::regex(R"(\[Fetch\] )" + std::regex_replace(server.url(c.path), std::regex(R"([.?*+^$()\[\]{}|\\])"), R"(\$&)") +
                                                   R"( time: \d+\.\ds\n)")))
          << out;
    }
  }
}

TEST(HttpFetch, RedirectsLeaveHttpOnlyAsAFailure) {
  TestServer server;
  HttpReply toFile = reply(302, "not followed");
  toFile.headers = {{"Location", "file:///etc/passwd"}};
  server.route("/to-file", toFile);
  HttpFetch fetch;
  const FetchRun run = runFetch(fetch, get(server.url("/to-file")), false);
  EXPECT_EQ(run.settleCount, 1);
  ASSERT_TRUE(run.rejection.has_value());
  EXPECT_NE(run.rejection->find("Location"), std::string::npos) << *run.rejection;
}

TEST(HttpFetch, ServerSeesMethodBodyAndHeadersWithTheUserAgentRule) {
  TestServer server;
  server.route("/echo", reply(200, "ok"));
  HttpFetch fetch;

  FetchRequest post = get(server.url("/echo?q=1"));
  post.method = "PUT";
  post.body = std::string("body text \xc3\xa9");
  post.headers = {{"X-Token", "abc"}, {"x-token", "replaced"}, {"X-Gone", "1"}, {"x-gone", std::nullopt},
                  {"Content-Type", "text/plain"}};
  runFetch(fetch, post, false);

  FetchRequest ownAgent = get(server.url("/echo"));
  ownAgent.headers = {{"user-agent", "Script/2"}};
  runFetch(fetch, ownAgent, false);

  FetchRequest removedAgent = get(server.url("/echo"));
  removedAgent.headers = {{"User-Agent", "Script/2"}, {"USER-AGENT", std::nullopt}};
  runFetch(fetch, removedAgent, true);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "PUT");
  EXPECT_EQ(requests[0].query, "q=1");
  EXPECT_EQ(requests[0].body, "body text \xc3\xa9");
  EXPECT_EQ(requests[0].headerCount("X-Token"), 1u);
  EXPECT_EQ(requests[0].header("X-Token"), "replaced");
  EXPECT_EQ(requests[0].header("X-Gone"), std::nullopt);
  EXPECT_EQ(requests[0].header("Content-Type"), "text/plain");
  EXPECT_EQ(requests[0].header("User-Agent"), defaultUserAgent());
  EXPECT_EQ(requests[1].headerCount("User-Agent"), 1u);
  EXPECT_EQ(requests[1].header("User-Agent"), "Script/2");
  EXPECT_EQ(requests[2].header("User-Agent"), defaultUserAgent());
}

TEST(HttpFetch, HostileHeadersAndMethodsCannotAddLinesOrFields) {
  TestServer server;
  server.route("/echo", reply(200, "ok"));
  HttpFetch fetch;
  FetchRequest request = get(server.url("/echo"));
  request.method = "POST";
  request.body = std::string("abc");
  request.headers = {{"X-Value", "a\r\nInjected: 1"},
                     {"X-Name\r\nInjected", "1"},
                     {"Content-Length", "999"},
                     {"X-Fine", "fine"}};
  ::testing::internal::CaptureStdout();
  const FetchRun run = runFetch(fetch, request, false);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(run.status, 200);
  EXPECT_NE(out.find("[Fetch] Skipped header \"X-Value\": invalid value\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[Fetch] Skipped header \"X-Name\\x0D\\x0AInjected\": invalid name\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[Fetch] Skipped header \"Content-Length\": reserved\n"), std::string::npos) << out;

  FetchRequest badMethod = get(server.url("/echo"));
  badMethod.method = "GET /other HTTP/1.1\r\nInjected: 1\r\n\r\nGET";
  const FetchRun refused = runFetch(fetch, badMethod, false);
  EXPECT_EQ(refused.rejection, "Invalid HTTP method");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("Injected"), std::nullopt);
  EXPECT_EQ(requests[0].header("X-Value"), std::nullopt);
  EXPECT_EQ(requests[0].header("X-Fine"), "fine");
  EXPECT_EQ(requests[0].header("Content-Length"), "3");
  EXPECT_EQ(requests[0].body, "abc");
}

TEST(HttpFetch, MultipartUploadReplacesContentTypeAndSendsTheParts) {
  TestServer server;
  server.route("/upload", reply(200, "ok"));
  const std::string fileBytes = "\x89PNG\r\n--not-a-boundary";
  const int64_t file = Buffers::putBuffer({reinterpret_cast<const uint8_t*>(fileBytes.data()), fileBytes.size()});
  FetchRequest request = get(server.url("/upload"));
  request.method = "POST";
  request.headers = {{"Content-Type", "application/json"}};
  std::vector<MultipartEntry> entries(2);
  entries[0].name = "n";
  entries[0].text = "42";
  entries[1].name = "file\"\r\nX: y";
  entries[1].fileBufferId = file;
  entries[1].fileName = "pic.png";
  request.body = entries;
  HttpFetch fetch;
  runFetch(fetch, request, false);

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string type = requests[0].header("Content-Type").value_or("");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(type, match,
                               std::regex("multipart/form-data; boundary=(Boundary-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                          "[0-9A-F]{4}-[0-9A-F]{12})")))
      << type;
  const auto expected = buildMultipartBody(entries, match[1].str());
  EXPECT_EQ(requests[0].body, std::string(expected.begin(), expected.end()));
  EXPECT_NE(requests[0].body.find("name=\"file%22%0D%0AX: y\"; filename=\"pic.png\""), std::string::npos);
}

TEST(HttpFetch, ProgressEventsPrecedeTheFinalOneAndTheCompletion) {
  TestServer server;
  server.route("/ten", reply(200, "0123456789"));
  HttpReply chunked = reply(200, std::string(300000, 'z'));
  chunked.framing = HttpReply::Framing::Chunked;
  chunked.blocks = {1000, 100000, 100000};
  chunked.delayBetweenBlocks = std::chrono::milliseconds(80);
  server.route("/chunked", chunked);
  HttpReply sized = chunked;
  sized.framing = HttpReply::Framing::ContentLength;
  server.route("/sized", sized);
  HttpFetch fetch;

  const FetchRun ten = runFetch(fetch, get(server.url("/ten")), true);
  EXPECT_EQ(ten.events, (std::vector<std::string>{"progress 10/10", "progress 10/10", "complete 200"}));

  for (const std::string path : {"/chunked", "/sized"}) {
    SCOPED_TRACE(path);
    const FetchRun run = runFetch(fetch, get(server.url(path)), true);
    ASSERT_GE(run.progress.size(), 2u);
    ASSERT_EQ(run.events.back(), "complete 200");
    const std::optional<int64_t> total = path == "/sized" ? std::optional<int64_t>(300000) : std::nullopt;
    EXPECT_EQ(run.progress.back().loaded, 300000);
    EXPECT_EQ(run.progress.back().total, total);
    EXPECT_LT(run.progress.front().loaded, 300000);  // blocks arrive apart, so an early event shows
    for (std::size_t i = 1; i < run.progress.size(); ++i) {
      EXPECT_LE(run.progress[i - 1].loaded, run.progress[i].loaded);
      EXPECT_EQ(run.progress[i].total, total);
    }
    EXPECT_EQ(bufferText(*run.bufferId), std::string(300000, 'z'));
  }
}

TEST(HttpFetch, ContentLengthTextDecidesTheTotal) {
  RawTcpServer plus("HTTP/1.1 200 OK\r\nContent-Length: +12\r\nConnection: close\r\n\r\nabcdefghijkl");
  HttpFetch fetch;
  const FetchRun run = runFetch(fetch, get(plus.url("/")), true);
  ASSERT_FALSE(run.progress.empty()) << run.rejection.value_or("");
  EXPECT_EQ(run.progress.back().total, 12);
  EXPECT_EQ(bufferText(*run.bufferId), "abcdefghijkl");

  RawTcpServer none("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end");
  const FetchRun closeDelimited = runFetch(fetch, get(none.url("/")), true);
  ASSERT_FALSE(closeDelimited.progress.empty());
  EXPECT_EQ(closeDelimited.progress.back().total, std::nullopt);
  EXPECT_EQ(bufferText(*closeDelimited.bufferId), "until the end");
}

std::string hexSize(std::size_t size) {
  char text[32];
  std::snprintf(text, sizeof text, "%zx", size);
  return text;
}

// A body that stops before its end fails, naming what came of it, whatever the framing and the
// status; the same framings complete when the body is whole. The server closes every connection
// after its reply.
TEST(HttpFetch, ABodyCutShortFailsNamingWhatCameOfIt) {
  const std::string half(29, 'h');
  const std::string text = "a text that compresses: " + std::string(400, 'z');
  const std::string packed = testing::gzipEncoded(text);
  const std::string packedLength = std::to_string(packed.size());
  const std::string cutPacked = packed.substr(0, packed.size() / 2);
  const std::string chunkedCut = "connection closed after 29 bytes of a chunked body, before its end";
  struct Case {
    std::string name;
    std::string reply;
    std::optional<std::string> rejection;  // nothing: completes with `body`
    std::string body;
  };
  const std::vector<Case> cases = {
      {"length, kept connection", "HTTP/1.1 200 OK\r\nContent-Length: 58\r\n\r\n" + half,
       "connection closed after 29 of 58 bytes", ""},
      {"length, connection to close", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 58\r\n\r\n" + half,
       "connection closed after 29 of 58 bytes", ""},
      {"length, HTTP/1.0", "HTTP/1.0 200 OK\r\nContent-Length: 58\r\n\r\n" + half,
       "connection closed after 29 of 58 bytes", ""},
      {"length, error status", "HTTP/1.1 500 Oops\r\nConnection: close\r\nContent-Length: 58\r\n\r\n" + half,
       "connection closed after 29 of 58 bytes", ""},
      {"length, nothing of it", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 10\r\n\r\n",
       "connection closed after 0 of 10 bytes", ""},
      {"chunked, no last chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1d\r\n" + half + "\r\n",
       chunkedCut, ""},
      {"chunked, connection to close, no last chunk",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n1d\r\n" + half + "\r\n", chunkedCut,
       ""},
      {"chunked, no end of the chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1d\r\n" + half, chunkedCut, ""},
      {"chunked, inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3a\r\n" + half, chunkedCut, ""},
      {"encoded, cut", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Encoding: gzip\r\nContent-Length: " +
                           packedLength + "\r\n\r\n" + cutPacked,
       "connection closed after " + std::to_string(cutPacked.size()) + " of " + packedLength + " bytes", ""},
      // Whole frames whose compressed stream stops before its end.
      {"encoded, stream cut inside a whole frame",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Encoding: gzip\r\nContent-Length: " +
           std::to_string(cutPacked.size()) + "\r\n\r\n" + cutPacked,
       "gzip compressed body ended early", ""},
      {"encoded, stream cut inside a whole chunked frame",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
           hexSize(cutPacked.size()) + "\r\n" + cutPacked + "\r\n0\r\n\r\n",
       "gzip compressed body ended early", ""},
      {"encoded, stream cut where the connection closes",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Encoding: gzip\r\n\r\n" + cutPacked,
       "gzip compressed body ended early", ""},
      {"encoded, only the header of the stream",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Encoding: gzip\r\nContent-Length: 10\r\n\r\n" +
           packed.substr(0, 10),
       "gzip compressed body ended early", ""},
      // Whole bodies.
      {"encoded, nothing at all",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Encoding: gzip\r\nContent-Length: 0\r\n\r\n", std::nullopt,
       ""},
      {"encoded, whole, chunked",
       "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" +
           hexSize(packed.size()) + "\r\n" + packed + "\r\n0\r\n\r\n",
       std::nullopt, text},
      {"encoded, but plain after all",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Encoding: gzip\r\nContent-Length: 29\r\n\r\n" + half,
       std::nullopt, half},
      {"length, whole", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 29\r\n\r\n" + half, std::nullopt, half},
      {"chunked, whole", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1d\r\n" + half + "\r\n0\r\n\r\n",
       std::nullopt, half},
      {"chunked, whole with a trailer",
       "HTTP/1.1 200 OK\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n1d\r\n" + half +
           "\r\n0\r\nX-Check: 1\r\n\r\n",
       std::nullopt, half},
      {"encoded, whole", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Encoding: gzip\r\nContent-Length: " +
                             packedLength + "\r\n\r\n" + packed,
       std::nullopt, text},
      {"until the connection closes", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + half, std::nullopt, half},
      {"no body for a 204", "HTTP/1.1 204 No Content\r\nContent-Length: 58\r\n\r\n", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    RawTcpServer server(c.reply);
    for (bool withProgress : {false, true}) {
      SCOPED_TRACE(c.name + (withProgress ? ", progress" : ", plain"));
      // A session of its own, closing what it keeps when it goes: the server waits for that.
      HttpFetch fetch;
      ::testing::internal::CaptureStdout();
      const FetchRun run = runFetch(fetch, get(server.url("/app.js")), withProgress);
      const std::string out = ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(run.settleCount, 1);
      if (c.rejection) {
        EXPECT_EQ(run.rejection, c.rejection);
        EXPECT_FALSE(run.bufferId.has_value());
        EXPECT_EQ(out, "");  // no timing line: nothing was stored
      } else {
        ASSERT_TRUE(run.bufferId.has_value()) << run.rejection.value_or("");
        EXPECT_EQ(bufferText(*run.bufferId), c.body);
      }
    }
  }
}

// Every content decoder says whether its stream ended: a stream cut at any byte inside a whole
// frame fails naming its coding, the whole stream completes, an empty body completes empty, and
// nothing is logged on the way.
TEST(HttpFetch, EveryCodingSaysWhetherItsStreamEnded) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "line " + std::to_string(i * 37) + " of a text that compresses\n";
  const struct {
    std::string coding;
    std::string packed;
  } codings[] = {
      {"gzip", testing::gzipEncoded(text)},
      {"deflate", testing::deflateEncoded(text)},
      {"br", testing::brotliEncoded(text)},
  };
  ::testing::internal::CaptureStderr();
  for (const auto& c : codings) {
    for (std::size_t length = 0; length <= c.packed.size(); ++length) {
      const bool whole = length == c.packed.size();
      SCOPED_TRACE(c.coding + " cut at " + std::to_string(length) + " of " + std::to_string(c.packed.size()));
      RawTcpServer server("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Encoding: " + c.coding +
                          "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" + c.packed.substr(0, length));
      HttpFetch fetch;
      ::testing::internal::CaptureStdout();
      const FetchRun run = runFetch(fetch, get(server.url("/app.js")), length % 2 == 0);
      ::testing::internal::GetCapturedStdout();
      EXPECT_EQ(run.settleCount, 1);
      if (whole || length == 0) {
        ASSERT_TRUE(run.bufferId.has_value()) << run.rejection.value_or("");
        EXPECT_EQ(bufferText(*run.bufferId), whole ? text : "");
        Buffers::remove(*run.bufferId);
      } else {
        EXPECT_EQ(run.rejection, c.coding + " compressed body ended early");
      }
    }
  }
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(logged, "");
}

// The bytes a body holds once decoded are bounded as a plain body's are: past the bound the fetch
// fails naming it, progress never reports more and no buffer is stored; a plain body declared past
// it fails before any of it comes. (The runner's test sends a bomb in a Content-Length frame; the
// collector's own test pins a body of exactly the bound.)
TEST(HttpFetch, ABodyPastTheBoundFailsNamingIt) {
  const std::string bomb = testing::gzipBomb(2048);
  const std::string gzipHead = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Encoding: gzip\r\n";
  const std::string decoded = "gzip compressed body larger than 256 MiB once decoded";
  struct Case {
    std::string name;
    std::string reply;
    bool withProgress;
    std::string rejection;
  };
  const std::vector<Case> cases = {
      {"2 GiB of gzip until the connection closes", gzipHead + "\r\n" + bomb, true, decoded},
      {"a plain body declared past the bound",
       "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string((int64_t{256} << 20) + 1) + "\r\n\r\nstart", false,
       "body larger than 256 MiB"},
      {"a plain body declared past the bound, with progress",
       "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string((int64_t{256} << 20) + 1) + "\r\n\r\nstart", true,
       "body larger than 256 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawTcpServer server(c.reply);
    HttpFetch fetch;
    ::testing::internal::CaptureStdout();
    const FetchRun run = runFetch(fetch, get(server.url("/app.js")), c.withProgress, std::chrono::seconds(60));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");  // no timing line: nothing was stored
    EXPECT_EQ(run.settleCount, 1);
    EXPECT_EQ(run.rejection, c.rejection);
    EXPECT_FALSE(run.bufferId.has_value());
    if (run.bufferId) Buffers::remove(*run.bufferId);
    int64_t mostLoaded = 0;
    for (const FetchProgress& progress : run.progress) mostLoaded = std::max(mostLoaded, progress.loaded);
    EXPECT_LE(mostLoaded, int64_t{256} << 20);
    // It did arrive, up to the bound.
    if (c.rejection == decoded) {
      EXPECT_GT(mostLoaded, int64_t{0});
    }
  }
}

TEST(HttpFetch, BadUrlsAreRejectedAfterStartReturnsWithoutALogLine) {
  struct Case {
    std::string url;
    std::string rejection;
  };
  const std::vector<Case> cases = {
      {"", "Invalid URL"},
      {"not a url", "Invalid URL"},
      {"/relative/path", "Invalid URL"},
      {"http://127.0.0.1/a b", "Invalid URL"},
      {"http://127.0.0.1/a\r\nInjected: 1", "Invalid URL"},
      {"http://127.0.0.1/\t", "Invalid URL"},
      {"file:///etc/passwd", "unsupported URL"},
      {"ftp://127.0.0.1/x", "unsupported URL"},
      {"data:text/plain,hi", "unsupported URL"},
      {"http://", "unsupported URL"},
  };
  HttpFetch fetch;
  for (bool withProgress : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.url);
      ::testing::internal::CaptureStdout();
      const FetchRun run = runFetch(fetch, get(c.url), withProgress);
      EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
      EXPECT_FALSE(run.settledDuringStart);
      EXPECT_EQ(run.settleCount, 1);
      EXPECT_EQ(run.rejection, c.rejection);
      EXPECT_EQ(fetchUrlRejection(c.url), c.rejection);
      EXPECT_TRUE(run.progress.empty());
    }
  }
  EXPECT_EQ(fetchUrlRejection("https://example.com/a?b=c#d"), std::nullopt);
  EXPECT_EQ(fetchUrlRejection("HTTP://127.0.0.1:8080/"), std::nullopt);
}

TEST(HttpFetch, TransportFailuresRejectWithTheErrorText) {
  TestServer server;
  HttpReply slow = reply(200, "late");
  slow.delayBeforeHeaders = std::chrono::seconds(4);
  server.route("/slow", slow);
  RawTcpServer silent("");
  HttpFetch fetch(std::chrono::seconds(1));
  const std::vector<std::string> urls = {
      "http://127.0.0.1:" + std::to_string(testing::closedLocalPort()) + "/",
      server.url("/slow"),
      silent.url("/"),
  };
  for (bool withProgress : {false, true}) {
    for (const auto& url : urls) {
      SCOPED_TRACE(url);
      ::testing::internal::CaptureStdout();
      const FetchRun run = runFetch(fetch, get(url), withProgress);
      EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
      EXPECT_EQ(run.settleCount, 1);
      ASSERT_TRUE(run.rejection.has_value());
      EXPECT_NE(*run.rejection, "");
      EXPECT_TRUE(run.progress.empty());
    }
  }
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

TEST(HttpFetch, SlowRequestsDoNotHoldUpAQuickOne) {
  HttpFetch fetch;
  int slowDone = 0;
  // The server stays up until every request has ended: a server that went away could leave its
  // port to another test's server, which would then answer (or never answer) a retried request.
  TestServer server;
  HttpReply slow = reply(200, "slow");
  slow.delayBeforeHeaders = std::chrono::seconds(2);
  server.route("/slow", slow);
  server.route("/quick", reply(200, "quick"));
  FetchCallbacks slowCallbacks;
  slowCallbacks.onComplete = [&](int64_t, int64_t) { ++slowDone; };
  slowCallbacks.onReject = [&](const std::string&) { ++slowDone; };
  for (int i = 0; i < 3; ++i) fetch.start(get(server.url("/slow")), slowCallbacks);
  const FetchRun quick = runFetch(fetch, get(server.url("/quick")), false);
  EXPECT_EQ(quick.status, 200);
  EXPECT_EQ(slowDone, 0);
  platform::pumpMainLoopUntil([&] { return slowDone == 3; }, std::chrono::seconds(20));
  EXPECT_EQ(slowDone, 3);
}

}  // namespace
}  // namespace vantrel
