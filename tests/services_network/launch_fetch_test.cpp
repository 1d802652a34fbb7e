// Fetching code to run as a project, against local servers: redirects are followed only to URLs
// the launch rule allows, the body's source is the URL it came from, and a refused redirect
// rejects the request naming both URLs without reaching the second server.

#include "fetch_runner.h"
#include "services/buffers.h"
#include "services/network/launch_rule.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

using testing::HttpReply;
using testing::TestServer;

HttpReply redirectTo(int status, const std::string& location) {
  HttpReply reply;
  reply.status = status;
  reply.body = "moved";
  reply.headers = {{"Location", location}};
  return reply;
}

HttpReply script(const std::string& body) {
  HttpReply reply;
  reply.body = body;
  return reply;
}

FetchRequest launchRequest(std::string url) {
  FetchRequest request = get(std::move(url));
  request.forLaunch = true;
  return request;
}

std::string bufferText(int64_t id) {
  const auto bytes = Buffers::get(id);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<stale>");
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  return text;
}

TEST(LaunchFetch, RedirectsTheRuleAllowsEndAtTheirTargetWhichIsTheSource) {
  TestServer first;
  TestServer second;
  second.route("/app.js", script("final code"));
  const std::string port = std::to_string(second.port());
  struct Case {
    int status;
    std::string location;
    std::string source;
  };
  const std::vector<Case> cases = {
      {302, second.url("/app.js"), second.url("/app.js")},
      {307, second.url("/app.js"), second.url("/app.js")},
      {301, "http://LOCALHOST:" + port + "/app.js", "http://localhost:" + port + "/app.js"},
      {308, "HTTP://127.0.0.1:" + port + "/app.js", second.url("/app.js")},
  };
  HttpFetch fetch;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(c.status) + " to " + c.location);
    const std::string path = "/hop" + std::to_string(i);
    first.route(path, redirectTo(c.status, c.location));
    for (bool withProgress : {false, true}) {
      const FetchRun run = runFetch(fetch, launchRequest(first.url(path)), withProgress);
      ASSERT_TRUE(run.bufferId.has_value()) << run.rejection.value_or("");
      EXPECT_EQ(run.status, 200);
      EXPECT_EQ(bufferText(*run.bufferId), "final code");
      // The source text may differ in letter case, never in origin.
      EXPECT_EQ(lowerCase(Buffers::source(*run.bufferId)), c.source);
    }
  }
}

TEST(LaunchFetch, ARedirectTheRuleRefusesRejectsNamingBothUrlsAndIsNotFollowed) {
  TestServer first;
  TestServer second;
  second.route("/app.js", script("never"));
  const std::string port = std::to_string(second.port());
  struct Case {
    int status;
    std::string location;
    std::string shownTarget;  // the refused URL as the rejection names it
    std::string reason;
  };
  const std::vector<Case> cases = {
      {302, "http://user:secret@127.0.0.1:" + port + "/app.js", "http://user@127.0.0.1:" + port + "/app.js",
       "a URL with a user name or password"},
      {307, "http://visitor@localhost:" + port + "/app.js", "http://visitor@localhost:" + port + "/app.js",
       "a URL with a user name or password"},
      {302, "http://example.com/app.js", "http://example.com/app.js", "plain http from another machine"},
      {307, "http://10.1.2.3:" + port + "/app.js", "http://10.1.2.3:" + port + "/app.js",
       "plain http from another machine"},
  };
  HttpFetch fetch;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::to_string(c.status) + " to " + c.location);
    const std::string path = "/hop" + std::to_string(i);
    first.route(path, redirectTo(c.status, c.location));
    const FetchRun run = runFetch(fetch, launchRequest(first.url(path)), false);
    EXPECT_EQ(run.settleCount, 1);
    EXPECT_FALSE(run.bufferId.has_value());
    ASSERT_TRUE(run.rejection.has_value());
    EXPECT_EQ(*run.rejection, "redirect from " + first.url(path) + " to " + c.shownTarget + " refused: " + c.reason +
                                  " (" + kLaunchRule + ")");
    EXPECT_EQ(run.rejection->find("secret"), std::string::npos);
  }
  EXPECT_TRUE(second.requests().empty());
}

// A chain of allowed hops ends where it ends; one refused hop anywhere refuses the whole.
TEST(LaunchFetch, EveryHopOfAChainIsChecked) {
  TestServer first;
  TestServer second;
  second.route("/middle", redirectTo(302, "/app.js"));
  second.route("/app.js", script("chained"));
  second.route("/bad", redirectTo(307, "http://example.com/app.js"));
  first.route("/good", redirectTo(307, second.url("/middle")));
  first.route("/refused", redirectTo(302, second.url("/bad")));
  HttpFetch fetch;

  const FetchRun good = runFetch(fetch, launchRequest(first.url("/good")), false);
  ASSERT_TRUE(good.bufferId.has_value()) << good.rejection.value_or("");
  EXPECT_EQ(bufferText(*good.bufferId), "chained");
  EXPECT_EQ(Buffers::source(*good.bufferId), second.url("/app.js"));

  const FetchRun refused = runFetch(fetch, launchRequest(first.url("/refused")), false);
  ASSERT_TRUE(refused.rejection.has_value());
  EXPECT_EQ(refused.rejection->rfind("redirect from " + second.url("/bad") + " to http://example.com/app.js refused: ", 0),
            0u)
      << *refused.rejection;
}

// 307 keeps the method and body; 303 continues as a GET without the body.
TEST(LaunchFetch, RedirectsKeepOrDropTheMethodAsTheNetworkLibraryWould) {
  TestServer first;
  TestServer second;
  second.route("/app.js", script("ok"));
  first.route("/keep", redirectTo(307, second.url("/app.js")));
  first.route("/see-other", redirectTo(303, second.url("/app.js")));
  HttpFetch fetch;
  for (const char* path : {"/keep", "/see-other"}) {
    FetchRequest request = launchRequest(first.url(path));
    request.method = "POST";
    request.body = std::string("payload");
    const FetchRun run = runFetch(fetch, request, false);
    ASSERT_TRUE(run.bufferId.has_value()) << run.rejection.value_or("");
  }
  const auto requests = second.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, "payload");
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_EQ(requests[1].body, "");
}

// Once a redirect made the request a GET, it has no body on any later hop: a 307 after it keeps
// the GET, never the first request's body.
TEST(LaunchFetch, AMethodChangedToGetSendsNoBodyOnLaterHops) {
  struct Case {
    int status;
    std::string method;
  };
  const std::vector<Case> cases = {{302, "POST"}, {301, "POST"}, {303, "PUT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " after " + c.method);
    TestServer first;
    TestServer second;
    first.route("/send", redirectTo(c.status, second.url("/hop")));
    second.route("/hop", redirectTo(307, "/app.js"));
    second.route("/app.js", script("ok"));
    HttpFetch fetch;
    FetchRequest request = launchRequest(first.url("/send"));
    request.method = c.method;
    request.body = std::string("payload");
    const FetchRun run = runFetch(fetch, request, false);
    ASSERT_TRUE(run.bufferId.has_value()) << run.rejection.value_or("");
    EXPECT_EQ(bufferText(*run.bufferId), "ok");
    const auto sent = first.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "payload");
    const auto later = second.requests();
    ASSERT_EQ(later.size(), 2u);
    for (const auto& hop : later) {
      SCOPED_TRACE(hop.path);
      EXPECT_EQ(hop.method, "GET");
      EXPECT_EQ(hop.body, "");
      EXPECT_EQ(hop.headerCount("Content-Length") + hop.headerCount("Content-Type"), 0u);
    }
  }
}

TEST(LaunchFetch, AFirstUrlTheRuleRefusesIsNeverRequested) {
  const FetchRun run = [] {
    HttpFetch fetch;
    return runFetch(fetch, launchRequest("http://user@127.0.0.1:1/app.js"), false);
  }();
  ASSERT_TRUE(run.rejection.has_value());
  EXPECT_EQ(*run.rejection, std::string("http://user@127.0.0.1:1/app.js refused: a URL with a user name or password (") +
                                kLaunchRule + ")");
  EXPECT_FALSE(run.settledDuringStart);
}

// Without the launch rule the network library follows redirects as before; the body's source is
// still where it came from.
TEST(LaunchFetch, AnOrdinaryFetchFollowsAnyRedirectAndKnowsItsSource) {
  TestServer first;
  TestServer second;
  second.route("/data", script("data"));
  first.route("/moved", redirectTo(302, second.url("/data")));
  first.route("/plain", script("plain"));
  HttpFetch fetch;
  const FetchRun moved = runFetch(fetch, get(first.url("/moved")), false);
  ASSERT_TRUE(moved.bufferId.has_value()) << moved.rejection.value_or("");
  EXPECT_EQ(Buffers::source(*moved.bufferId), second.url("/data"));
  // Not redirected: the text the caller gave, as written.
  const std::string written = "HTTP://127.0.0.1:" + std::to_string(first.port()) + "/plain";
  const FetchRun plain = runFetch(fetch, get(written), false);
  ASSERT_TRUE(plain.bufferId.has_value()) << plain.rejection.value_or("");
  EXPECT_EQ(Buffers::source(*plain.bufferId), written);
}

TEST(LaunchRule, HttpsOrPlainHttpFromThisMachineWithoutCredentials) {
  struct Case {
    std::string url;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://example.com/app.js", true},
      {"HTTPS://Example.COM/app.js", true},
      {"http://localhost:3000/", true},
      {"http://LOCALHOST:8000/app.js", true},
      {"HTTP://127.0.0.1:8000/app.js", true},
      {"http://[::1]:3000/x", true},
      {"http://127.1.2.3", true},
      {"http://127.0.0.1.evil.com/", false},
      {"http://localhost.evil.com/", false},
      {"http://evil.com@127.0.0.1/", false},
      {"https://user:pw@example.com/app.js", false},
      {"http://127.0.0.999/", false},
      {"http://example.com/app.js", false},
      {"ftp://127.0.0.1/", false},
      {"https://", false},
      {"http://127.0.0.1/a b.js", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isLaunchableUrl(c.url), c.allowed) << c.url;
  EXPECT_TRUE(looksLikeUrl("HTTP://x"));
  EXPECT_TRUE(looksLikeUrl("ftp://x"));
  EXPECT_FALSE(looksLikeUrl("notes.txt"));
  EXPECT_FALSE(looksLikeUrl("dir/http://x"));
  EXPECT_FALSE(looksLikeUrl("mailto:x@example.com"));
}

}  // namespace
}  // namespace vantrel
