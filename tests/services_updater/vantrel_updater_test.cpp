/*
 * Checks the updater against a local libsoup server and against raw TCP replies: checkForUpdate
 * fetches a bundle and calls back once with a result, storing update.js and update-state.json
 * under storageDir only for a whole, accepted body, while activeBundle chooses between the stored
 * update and the embedded bundle and deletes stored files that no longer match. The suite points
 * XDG_DATA_HOME at a temporary folder before any GLib use, so storageDir lands there, and each
 * test starts with that folder emptied and the embedded bundle rewritten. The check helper pumps
 * the main loop until the callback has run and then checks it ran only once. configuredURL is
 * tested on its two sources, and the last test runs in a process of its own with libsoup made
 * unloadable.
 */
#include "services/updater/vantrel_updater.h"

#include "platform/main_loop.h"
#include "services/updater/update_state.h"
#include "compressed_bodies.h"
#include "test_server.h"

#include "lazy/vantrel_lazy_soup.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Kind = VantrelUpdater::UpdateResult::Kind;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

}  // namespace

// Google Test calls this to print an UpdateResult in failure messages; it is declared outside the
// anonymous namespace so that lookup from Google Test can find it.
void PrintTo(const VantrelUpdater::UpdateResult& result, std::ostream* out);
void PrintTo(const VantrelUpdater::UpdateResult& result, std::ostream* out) {
  // Indexed by the kind's integer value, so the names must stay in the order of the enum's values;
  // a result prints as, say, "failed(HTTP 404)", with the message in parentheses only when it is
  // not empty.
  static const char* names[] = {"failed", "unconfigured", "upToDate", "updated"};
  *out << names[static_cast<int>(result.kind)];
  if (!result.message.empty()) *out << "(" << result.message << ")";
}

namespace {

// One update endpoint on 127.0.0.1, answering with whatever the test sets.
class UpdateServer {
 public:
  // Port 0 lets the system pick a free port; the handler is added with no path, so it answers
  // every request, and the URL is the server's first address followed by "bundle.js".
  UpdateServer() {
    server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server_, nullptr, &UpdateServer::handle, this, nullptr);
    GError* error = nullptr;
    soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
    EXPECT_EQ(error, nullptr);
    GSList* uris = soup_server_get_uris(server_);
    gchar* text = g_uri_to_string(static_cast<GUri*>(uris->data));
    url_ = std::string(text) + "bundle.js";
    g_free(text);
    // The list and each GUri in it belong to the caller, so both are freed here.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~UpdateServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }

  const std::string& url() const { return url_; }

  // These are read at each request, so a test sets them before the check that should see them.
  int status = 200;
  std::string body;
  std::map<std::string, std::string> responseHeaders;
  std::vector<std::map<std::string, std::string>> requests;  // request headers, in order

 private:
  // Each request is recorded with its headers before the answer is built from the current status,
  // response headers and body.
  static void handle(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer data) {
    auto& self = *static_cast<UpdateServer*>(data);
    std::map<std::string, std::string> seen;
    // A header sent more than once keeps only its last value in the map.
    soup_message_headers_foreach(
        soup_server_message_get_request_headers(message),
        [](const char* name, const char* value, gpointer into) {
          (*static_cast<std::map<std::string, std::string>*>(into))[name] = value;
        },
        &seen);
    self.requests.push_back(seen);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : self.responseHeaders) soup_message_headers_replace(headers, name.c_str(), value.c_str());
    soup_server_message_set_status(message, static_cast<guint>(self.status), nullptr);
    // The body is copied into the message, so changing `body` afterwards does not alter an answer
    // already given.
    soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY, self.body.data(),
                             self.body.size());
  }

  SoupServer* server_;
  std::string url_;
};

class VantrelUpdaterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gchar* made = g_dir_make_tmp("vantrel-updater-XXXXXX", nullptr);
    root = made;
    g_free(made);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);  // read once by GLib, so set before any use
  }
  static void TearDownTestSuite() { fs::remove_all(root); }

  // The update URL variable is cleared because the environment test sets it, and a value left over
  // would change configuredURL for later tests.
  void SetUp() override {
    fs::remove_all(VantrelUpdater::storageDir());
    embedded = root / "app.js";
    writeFile(embedded, "// embedded v1\n");
    unsetenv("VANTREL_UPDATE_URL");
  }

  static void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  static std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static fs::path updateFile() { return VantrelUpdater::storageDir() / "update.js"; }
  static fs::path stateFile() { return VantrelUpdater::storageDir() / "update-state.json"; }

  // Runs one check to its callback and returns its result, or failed("no answer") if none came
  // within the bound.
  VantrelUpdater::UpdateResult check(const std::string& url) {
    std::optional<VantrelUpdater::UpdateResult> result;
    int calls = 0;
    VantrelUpdater::checkForUpdate(url, embedded, [&](VantrelUpdater::UpdateResult r) {
      result = r;
      ++calls;
    });
    // An upper bound only: a bundle read at the bound takes seconds under the sanitizers on a busy
    // machine.
    EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return result.has_value(); }, 60s));
    // The extra pumping gives a second callback time to show before the count is checked.
    platform::pumpMainLoop(10ms);
    EXPECT_EQ(calls, 1);
    return result.value_or(VantrelUpdater::UpdateResult::failed("no answer"));
  }

  static inline fs::path root;
  fs::path embedded;
  // A member, so each test gets a new server on a new port, with no recorded requests.
  UpdateServer server;
};

// With no endpoint the callback runs before checkForUpdate returns, without pumping the main loop,
// and no request is made.
TEST_F(VantrelUpdaterTest, WithoutAnEndpointTheCheckIsUnconfiguredAtOnce) {
  std::optional<VantrelUpdater::UpdateResult> result;
  VantrelUpdater::checkForUpdate(std::nullopt, embedded, [&](auto r) { result = r; });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->kind, Kind::unconfigured);
  EXPECT_TRUE(server.requests.empty());
}

TEST_F(VantrelUpdaterTest, AMissingEmbeddedBundleFailsAtOnce) {
  std::optional<VantrelUpdater::UpdateResult> result;
  // A missing embedded bundle is also answered before the call returns, before any request.
  VantrelUpdater::checkForUpdate(server.url(), root / "nope.js", [&](auto r) { result = r; });
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, VantrelUpdater::UpdateResult::failed("no embedded bundle"));
}

TEST_F(VantrelUpdaterTest, ANewBundleIsStoredAndRunsNextTime) {
  server.body = "// update v2\nconsole.log('v2')";
  server.responseHeaders = {{"ETag", "\"v2\""}, {"Last-Modified", "Sat, 12 Dec 2026 10:00:00 GMT"}};
  CaptureStdout();
  const auto first = check(server.url());
  const std::string printed = GetCapturedStdout();
  EXPECT_EQ(first, (VantrelUpdater::UpdateResult{Kind::updated, {}}));
  EXPECT_EQ(printed, "Vantrel: bundle update stored (" + std::to_string(server.body.size()) +
                         " bytes) \xE2\x80\x94 active on next launch\n");
  ASSERT_EQ(server.requests.size(), 1u);
  // The first check has no stored state to ask conditionally with.
  EXPECT_EQ(server.requests[0].count("If-None-Match"), 0u);
  EXPECT_EQ(server.requests[0].count("If-Modified-Since"), 0u);
  EXPECT_EQ(readFile(updateFile()), server.body);
  const auto state = UpdateState::read(stateFile());
  ASSERT_TRUE(state);
  EXPECT_EQ(state->etag, "\"v2\"");
  // The stored update is active for the endpoint it came from.
  EXPECT_EQ(VantrelUpdater::activeBundle(embedded, server.url()), server.body);

  // The next check asks conditionally; a 304 writes nothing.
  server.status = 304;
  server.body.clear();
  const auto before = fs::last_write_time(updateFile());
  EXPECT_EQ(check(server.url()).kind, Kind::upToDate);
  ASSERT_EQ(server.requests.size(), 2u);
  // The stored ETag and Last-Modified come back as the conditional headers.
  EXPECT_EQ(server.requests[1]["If-None-Match"], "\"v2\"");
  EXPECT_EQ(server.requests[1]["If-Modified-Since"], "Sat, 12 Dec 2026 10:00:00 GMT");
  // A 304 leaves the update file untouched, so its modification time is unchanged.
  EXPECT_EQ(fs::last_write_time(updateFile()), before);
}

TEST_F(VantrelUpdaterTest, TheSameBodyAgainIsUpToDateWithoutALine) {
  server.body = "// embedded v1\n";  // exactly the embedded bundle
  CaptureStdout();
  // A body equal to the embedded bundle counts as up to date, though the update file is still
  // written.
  EXPECT_EQ(check(server.url()).kind, Kind::upToDate);
  EXPECT_TRUE(fs::exists(updateFile()));
  server.body = "// stored v2\n";
  EXPECT_EQ(check(server.url()).kind, Kind::updated);
  EXPECT_EQ(check(server.url()).kind, Kind::upToDate);  // stored again, unchanged
  const std::string printed = GetCapturedStdout();
  // Only the "updated" check prints; 13 is the length of "// stored v2\n", twelve characters and a
  // newline.
  EXPECT_EQ(printed, "Vantrel: bundle update stored (13 bytes) \xE2\x80\x94 active on next launch\n");
}

// The content type alone refuses text/html, yet a text/plain body is taken; an empty body fails
// even with status 200, and the other failures here name the HTTP status.
TEST_F(VantrelUpdaterTest, ResponsesThatAreNotBundles) {
  const struct {
    int status;
    const char* contentType;
    const char* body;
    VantrelUpdater::UpdateResult expected;
  } cases[] = {
      {200, "text/html", "<html></html>", VantrelUpdater::UpdateResult::failed("not a JS bundle (text/html)")},
      {404, "text/plain", "missing", VantrelUpdater::UpdateResult::failed("HTTP 404")},
      {500, "text/plain", "", VantrelUpdater::UpdateResult::failed("HTTP 500")},
      {200, "application/javascript", "", VantrelUpdater::UpdateResult::failed("HTTP 200")},
      {200, "text/plain", "// plain text but a bundle", {Kind::updated, {}}},
      {200, "application/javascript", "let served = 'as javascript'", {Kind::updated, {}}},
  };
  // Each case starts with nothing stored, so afterwards the update file exists only for an
  // accepted body.
  for (const auto& c : cases) {
    fs::remove_all(VantrelUpdater::storageDir());
    server.status = c.status;
    server.body = c.body;
    server.responseHeaders = {{"Content-Type", c.contentType}};
    CaptureStdout();
    EXPECT_EQ(check(server.url()), c.expected) << c.status << " " << c.contentType;
    // Discards the captured output; only an accepted body prints a line.
    GetCapturedStdout();
    EXPECT_EQ(fs::exists(updateFile()), c.expected.kind == Kind::updated) << c.body;
  }
}

// A bundle that stops before its end is never stored: the check fails naming what came.
TEST_F(VantrelUpdaterTest, ABundleCutShortIsNotStored) {
  const std::string half = "// update v2, cut short half.";  // 29 bytes of 58
  // The chunked reply announces one chunk of size 1d, 29 in hex, and never sends the closing
  // zero-length chunk.
  const struct {
    std::string reply;
    std::string failure;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/javascript\r\nContent-Length: 58\r\n\r\n" + half,
       "connection closed after 29 of 58 bytes"},
      {"HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/javascript\r\nTransfer-Encoding: "
       "chunked\r\n\r\n1d\r\n" + half +
           "\r\n",
       "connection closed after 29 bytes of a chunked body, before its end"},
  };
  for (const auto& c : cases) {
    // The reply is sent as given and the connection then ends, which is what the expected failures
    // describe.
    testing::RawTcpServer cut(c.reply);
    EXPECT_EQ(check(cut.url("/bundle.js")), VantrelUpdater::UpdateResult::failed(c.failure));
    EXPECT_FALSE(fs::exists(updateFile()));
    // Neither the bundle nor its state is written for a cut body.
    EXPECT_FALSE(fs::exists(stateFile()));
  }
}

// A brotli bundle whose stream stops inside a whole frame is not stored, as a gzip one is not; a
// whole one is; neither logs anything on the way.
TEST_F(VantrelUpdaterTest, ABrotliBundleIsStoredOnlyWhole) {
  std::string bundle = "// update v2 in brotli\n";
  // Forty lines make a body long enough that cutting its brotli stream in half leaves the stream
  // unfinished.
  for (int i = 0; i < 40; ++i) bundle += "console.log('line " + std::to_string(i * i) + " of the bundle');\n";
  const std::string packed = testing::brotliEncoded(bundle);
  const std::string cut = packed.substr(0, packed.size() / 2);
  const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: application/javascript\r\n"
                           "Content-Encoding: br\r\n";
  ::testing::internal::CaptureStderr();
  testing::RawTcpServer cutServer(head + "Content-Length: " + std::to_string(cut.size()) + "\r\n\r\n" + cut);
  EXPECT_EQ(check(cutServer.url("/bundle.js")), VantrelUpdater::UpdateResult::failed("br compressed body ended early"));
  EXPECT_FALSE(fs::exists(updateFile()));
  testing::RawTcpServer whole(head + "Content-Length: " + std::to_string(packed.size()) + "\r\n\r\n" + packed);
  CaptureStdout();
  EXPECT_EQ(check(whole.url("/bundle.js")).kind, Kind::updated);
  GetCapturedStdout();
  EXPECT_EQ(readFile(updateFile()), bundle);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The process's peak resident memory since `resetPeakMemory`, in MiB.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
// VmHWM is given in kB, so dividing by 1024 gives MiB; stol skips the spaces before the number and
// stops at " kB"; -1 when the line is missing.
long peakMemoryMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
  }
  return -1;
}

// A body at the bound is 256 MiB. Under the address sanitizer, freed blocks wait in its quarantine
// (up to 256 MiB) before they are reused.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kGrowthMiB = 384 + 256;
#else
// Growth is allowed up to 384 MiB, above the 256 MiB bound, with the sanitizer's quarantine added
// on top in that build.
constexpr long kGrowthMiB = 384;
#endif

// A bundle of 2 GiB once decoded (2 MiB of gzip) fails naming the bound, nothing is stored, and
// the process's memory stays near the bound while it is read.
TEST_F(VantrelUpdaterTest, ABundleThatDecodesPastTheBoundIsNotStored) {
  const std::string bomb = testing::gzipBomb(2048);
  testing::RawTcpServer bombServer(
      "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Encoding: gzip\r\nContent-Length: " +
      std::to_string(bomb.size()) + "\r\n\r\n" + bomb);
  resetPeakMemory();
  // Read right after the reset, so `grown` is how far the peak rose during this check alone.
  const long before = peakMemoryMiB();
  EXPECT_EQ(check(bombServer.url("/bundle.js")),
            VantrelUpdater::UpdateResult::failed("gzip compressed body larger than 256 MiB once decoded"));
  const long grown = peakMemoryMiB() - before;
  // Printed so that the growth shows in the test output even when the test passes.
  std::printf("peak memory grew by %ld MiB while the bundle was read\n", grown);
  EXPECT_LT(grown, kGrowthMiB);
  EXPECT_FALSE(fs::exists(updateFile()));
  EXPECT_FALSE(fs::exists(stateFile()));
}

TEST_F(VantrelUpdaterTest, InsecureEndpointsAreRefused) {
  const auto refused = check("http://updates.example.com/bundle.js");
  EXPECT_EQ(refused.kind, Kind::failed);
  EXPECT_NE(refused.message.find("https"), std::string::npos);
  EXPECT_TRUE(server.requests.empty());
}

TEST_F(VantrelUpdaterTest, TransportErrorsFail) {
  // Port 1 on loopback normally has no listener, so the request fails in transport; any non-empty
  // message will do.
  const auto result = check("http://127.0.0.1:1/bundle.js");
  EXPECT_EQ(result.kind, Kind::failed);
  EXPECT_FALSE(result.message.empty());
}

TEST_F(VantrelUpdaterTest, AStoredUpdateThatNoLongerMatchesIsDeleted) {
  server.body = "// update v2\n";
  CaptureStdout();
  ASSERT_EQ(check(server.url()).kind, Kind::updated);
  GetCapturedStdout();

  // Another endpoint: the update does not belong to it.
  EXPECT_EQ(VantrelUpdater::activeBundle(embedded, "https://other.example/bundle.js"), "// embedded v1\n");
  EXPECT_FALSE(fs::exists(updateFile()));
  EXPECT_FALSE(fs::exists(stateFile()));

  // Edited by hand.
  CaptureStdout();
  ASSERT_EQ(check(server.url()).kind, Kind::updated);
  GetCapturedStdout();
  writeFile(updateFile(), "// tampered\n");
  // A hand-edited update is not used, and its state is deleted.
  EXPECT_EQ(VantrelUpdater::activeBundle(embedded, server.url()), "// embedded v1\n");
  EXPECT_FALSE(fs::exists(stateFile()));

  // The application shipped another embedded bundle: the stored one is dropped, and the next
  // check asks unconditionally.
  server.responseHeaders = {{"ETag", "\"x\""}};
  CaptureStdout();
  ASSERT_EQ(check(server.url()).kind, Kind::updated);
  GetCapturedStdout();
  writeFile(embedded, "// embedded v3\n");
  // A changed embedded bundle wins, and the stored update is removed.
  EXPECT_EQ(VantrelUpdater::activeBundle(embedded, server.url()), "// embedded v3\n");
  EXPECT_FALSE(fs::exists(updateFile()));
  // The ETag "x" stored with the dropped update is not sent again.
  check(server.url());
  EXPECT_EQ(server.requests.back().count("If-None-Match"), 0u);
}

TEST_F(VantrelUpdaterTest, AMissingStateLeavesTheUpdateInPlaceButUnused) {
  server.body = "// update v2\n";
  CaptureStdout();
  ASSERT_EQ(check(server.url()).kind, Kind::updated);
  GetCapturedStdout();
  fs::remove(stateFile());
  // Without its state the update is not used, yet it is left on disk.
  EXPECT_EQ(VantrelUpdater::activeBundle(embedded, server.url()), "// embedded v1\n");
  EXPECT_TRUE(fs::exists(updateFile()));
}

TEST_F(VantrelUpdaterTest, AnEmbeddedBundleThatIsNotTextGivesNothing) {
  // The bytes 0xFF and 0xFE never occur in UTF-8, so this embedded file is not text.
  writeFile(embedded, std::string("\xFF\xFE", 2));
  EXPECT_EQ(VantrelUpdater::activeBundle(embedded, server.url()), std::nullopt);
  EXPECT_EQ(VantrelUpdater::activeBundle(root / "missing.js", server.url()), std::nullopt);
}

TEST_F(VantrelUpdaterTest, TheEndpointComesFromTheEnvironmentBeforeTheInfoFile) {
  setenv("VANTREL_APP_RESOURCES", (root / "resources").c_str(), 1);
  writeFile(root / "resources" / "Info.json", R"({"VantrelUpdateURL": "https://info.example/app.js"})");
  // With the variable unset, Info.json in the resources folder gives the URL.
  EXPECT_EQ(VantrelUpdater::configuredURL(), "https://info.example/app.js");
  setenv("VANTREL_UPDATE_URL", server.url().c_str(), 1);
  EXPECT_EQ(VantrelUpdater::configuredURL(), server.url());
  unsetenv("VANTREL_UPDATE_URL");
  // A URL value that is not a string gives no URL at all.
  writeFile(root / "resources" / "Info.json", R"({"VantrelUpdateURL": 5})");
  EXPECT_EQ(VantrelUpdater::configuredURL(), std::nullopt);
  unsetenv("VANTREL_APP_RESOURCES");
}

}  // namespace
// Without libsoup the check fails with the loader's reason and the process goes on. In a process
// of its own, as libsoup loads once per process and the other tests' servers load it.
TEST(VantrelUpdaterWithoutSoup, TheCheckFailsWithTheLoadersReason) {
  // The threadsafe style runs this test in a freshly started copy of the test binary, so the child
  // has not loaded libsoup through the other tests' servers, as a forked child would have.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        static constexpr char kMissing[] = "libvantrel-test-missing.so\0";
        if (!vantrel_lazy_test_rename(vantrel_lazy_soup_group, kMissing)) std::exit(2);
        gchar* made = g_dir_make_tmp("vantrel-updater-XXXXXX", nullptr);
        const fs::path embedded = fs::path(made) / "app.js";
        g_free(made);
        std::ofstream(embedded) << "// embedded v1\n";
        std::optional<VantrelUpdater::UpdateResult> result;
        VantrelUpdater::checkForUpdate("http://127.0.0.1:9/bundle.js", embedded, [&](auto r) { result = r; });
        fs::remove_all(embedded.parent_path());
        if (!result) std::exit(3);
        if (result->kind != Kind::failed || result->message.rfind("cannot load libvantrel-test-missing.so", 0) != 0) {
          std::exit(4);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace vantrel
