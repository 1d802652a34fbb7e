// fetch, fetchLocal and their script shapes: requests as the options describe them, completion
// with a buffer id and status, progress objects, rejections as plain texts.

#include "services/resources/vantrel_resources.h"
#include "test_server.h"
#include "utils_world.h"

#include <glib.h>

#include <filesystem>
#include <fstream>

namespace vantrel::testing {
namespace {

// Drives _creatorUtils.fetch and fetchLocal from script against a local TestServer and checks both
// sides: the request the server recorded (method, body, headers, multipart layout) and what the
// script's callbacks receive. The fixture defines two script functions, done and failed, that turn
// each completion or rejection into one reported line. waitForReports pumps the main loop until
// enough lines have arrived, so each test evals a fetch, waits, then inspects server.requests().
// reply builds a canned HttpReply from a status and a body.
HttpReply reply(int status, std::string body) {
  HttpReply result;
  result.status = status;
  result.body = std::move(body);
  return result;
}

class FetchEntries : public UtilsWorld {
 protected:
  void SetUp() override {
    UtilsWorld::SetUp();
    // done reads the completed buffer back through fetchToText, so a completion line has the form
    // "complete <status> <body>". failed prints typeof, so a rejection that is not a string would
    // show in the line.
    eval("function done(id, status) { test.report('complete ' + status + ' ' + _creatorUtils.fetchToText(id)); }"
         "function failed(message) { test.report('reject ' + (typeof message) + ' ' + message); }");
  }

  // Pumps until the script has reported `count` lines.
  std::vector<std::string> waitForReports(size_t count) {
    // Stops waiting after twenty seconds, so a missing callback fails the caller's comparison
    // instead of hanging the suite.
    platform::pumpMainLoopUntil([&] { return reports.size() >= count; }, std::chrono::seconds(20));
    return takeReports();
  }
};

TEST_F(FetchEntries, AnUnparsableUrlRejectsAfterTheCallReturns) {
  const std::string printed = printedBy([&] {
    // The options of a refused URL are never read.
    eval("var options = {get method() { test.report('read'); return 'GET'; }, body: {_entries: [null]}};"
         "_creatorUtils.fetch('', options, done, failed); _creatorUtils.fetch('ftp://example.com/', options, done, failed);"
         "test.report('returned');");
    // 'returned' comes first, which shows both rejections arrive on a later main-loop turn. The
    // getter on method would have reported 'read', so its absence shows the options are never
    // touched. The empty URL and the ftp scheme give different messages.
    EXPECT_EQ(waitForReports(3),
              (std::vector<std::string>{"returned", "reject string Invalid URL", "reject string unsupported URL"}));
  });
  // Neither refusal writes anything to stdout.
  EXPECT_EQ(printed, "");
}

TEST_F(FetchEntries, OptionsBecomeTheRequestAndEveryStatusCompletes) {
  TestServer server;
  server.route("/post", reply(201, "created"));
  server.route("/missing", reply(404, "not here"));
  // The numeric header value 5 is expected to be dropped rather than converted, and the script's
  // user-agent replaces the default one.
  eval("_creatorUtils.fetch('" + server.url("/post") + "', {method: 'PUT', body: 'é text',"
       " headers: {'X-One': 'a', 'user-agent': 'mine', 'X-Number': 5}}, done, failed);");
  EXPECT_EQ(waitForReports(1), std::vector<std::string>{"complete 201 created"});
  // Options that are not an object count as none: the request becomes a GET with the default
  // User-Agent, and the 404 still completes through done rather than rejecting.
  eval("_creatorUtils.fetch('" + server.url("/missing") + "', 'not an object', done, failed);");
  EXPECT_EQ(waitForReports(1), std::vector<std::string>{"complete 404 not here"});

  const std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "PUT");
  // The script string is sent as its UTF-8 bytes.
  EXPECT_EQ(requests[0].body, "\xc3\xa9 text");
  EXPECT_EQ(requests[0].header("X-One"), "a");
  EXPECT_EQ(requests[0].header("User-Agent"), "mine");
  // header() returns an empty optional when the request has no such header.
  EXPECT_FALSE(requests[0].header("X-Number"));
  EXPECT_EQ(requests[1].method, "GET");
  EXPECT_NE(requests[1].header("User-Agent").value_or("").find("Vantrel/1.6.1 (Linux; "), std::string::npos);
}

TEST_F(FetchEntries, ScriptHeadersCannotAddLines) {
  TestServer server;
  server.route("/h", reply(200, "ok"));
  const std::string printed = printedBy([&] {
    // A header whose name or value contains CR or LF is dropped whole, so no injected X-Evil line
    // reaches the server, while the clean X-C header still goes out.
    eval("_creatorUtils.fetch('" + server.url("/h") + "', {headers: {'X-A': 'a\\r\\nX-Evil: 1', 'X-B\\nX-Evil': 'b',"
         " 'X-C': 'c'}}, done, failed);");
    EXPECT_EQ(waitForReports(1), std::vector<std::string>{"complete 200 ok"});
  });
  const std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].header("X-Evil"));
  EXPECT_FALSE(requests[0].header("X-A"));
  EXPECT_EQ(requests[0].header("X-C"), "c");
  // Each skipped header logs a line to stdout naming the header and the reason; only the X-A line
  // is checked here.
  EXPECT_NE(printed.find("[Fetch] Skipped header \"X-A\": invalid value"), std::string::npos) << printed;
}

TEST_F(FetchEntries, MultipartEntriesBecomeTextAndFileParts) {
  TestServer server;
  server.route("/form", HttpReply{});
  const std::string file = std::to_string(store("BYTES"));
  // The entries cover a non-string value (12), a buffer reference with and without a filename, and
  // an object without _id, which is sent as its string form.
  eval("_creatorUtils.fetch('" + server.url("/form") + "', {method: 'POST', headers: {'Content-Type': 'text/plain'},"
       " body: {_entries: [['a', 12], ['f', {_id: " + file + "}], ['g', {_id: " + file + "}, 'x.bin'], ['h', {}]]}},"
       " done, failed);");
  EXPECT_EQ(waitForReports(1), std::vector<std::string>{"complete 200 "});
  const std::vector<RecordedRequest> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string type = requests[0].header("Content-Type").value_or("");
  // The script's text/plain Content-Type is replaced by multipart/form-data with a generated
  // boundary. rfind at position 0 checks for the prefix.
  ASSERT_EQ(type.rfind("multipart/form-data; boundary=Boundary-", 0), 0u) << type;
  // The boundary is everything after the first '=', which is the one in "boundary=".
  const std::string boundary = type.substr(type.find('=') + 1);
  // A file part with no name given gets filename "blob", each file part is labelled
  // application/octet-stream, and the body ends with the boundary followed by "--".
  const std::string expected =
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n12\r\n"
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"f\"; filename=\"blob\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\nBYTES\r\n"
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"g\"; filename=\"x.bin\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\nBYTES\r\n"
      "--" + boundary + "\r\nContent-Disposition: form-data; name=\"h\"\r\n\r\n[object Object]\r\n"
      "--" + boundary + "--\r\n";
  EXPECT_EQ(requests[0].body, expected);
}

TEST_F(FetchEntries, AMultipartEntryThatIsNotThereIsAScriptErrorAndNothingIsSent) {
  TestServer server;
  catchExceptions();
  // A null entry is not a [name, value] pair. The call still returns, so 'returned' is reported,
  // but the request is never started.
  eval("_creatorUtils.fetch('" + server.url("/x") + "', {body: {_entries: [['a', 'b'], null]}}, done, failed);"
       "test.report('returned');");
  // This short pump gives a wrongly started request time to reach the server before the checks
  // run.
  platform::pumpMainLoop(std::chrono::milliseconds(50));
  pump();
  // Neither done nor failed runs; the TypeError reaches the exception handler instead.
  EXPECT_EQ(takeReports(), std::vector<std::string>{"returned"});
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_NE(exceptions[0].find("TypeError"), std::string::npos);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(FetchEntries, ProgressObjectsCarryLoadedAndTheDeclaredTotal) {
  TestServer server;
  server.route("/ten", reply(200, "0123456789"));
  // onProgress receives objects with loaded and, when the reply declares its length, total; '-'
  // marks a missing total.
  eval("var seen = []; _creatorUtils.fetch('" + server.url("/ten") + "', {onProgress: function (p) {"
       " seen.push(p.loaded + '/' + ('total' in p ? p.total : '-')); }}, function (id, status) {"
       " test.report(seen[seen.length - 1] + ' ' + status); }, failed);");
  // For the ten-byte body the last object reads 10/10. seen[0] also reading 10/10 shows the whole
  // body arrived in one progress step.
  EXPECT_EQ(waitForReports(1), std::vector<std::string>{"10/10 200"});
  EXPECT_EQ(text("seen[0]"), "10/10");
}

TEST_F(FetchEntries, AReleasedWorldGetsNothingFromItsFetches) {
  TestServer server;
  HttpReply soon = reply(200, "old world's");
  // The old world's reply waits 100 ms and the new one's 600 ms. The old reply therefore lands
  // after its world is replaced but before the new world's reply.
  soon.delayBeforeHeaders = std::chrono::milliseconds(100);
  HttpReply later = reply(200, "new world's");
  later.delayBeforeHeaders = std::chrono::milliseconds(600);
  server.route("/soon", soon);
  server.route("/later", later);
  eval("_creatorUtils.fetch('" + server.url("/soon") + "', {}, done, failed);");
  // Another project replaces this world while its fetch is still running.
  const int64_t code = store(
      "_creatorUtils.fetch('" + server.url("/later") + "', {}, function (id, status) {"
      " test.report('new ' + status + ' ' + _creatorUtils.fetchToText(id)); }, function () {});");
  // run replaces the current world on the next turn, releasing the one that started the /soon
  // fetch.
  eval("_creatorUtils.run(" + std::to_string(code) + ");");
  EXPECT_EQ(waitForReports(1), std::vector<std::string>{"new 200 new world's"});
  // Both requests did go out; only the released world's completion is withheld.
  EXPECT_EQ(server.requests().size(), 2u);
  platform::pumpMainLoop(std::chrono::milliseconds(50));
  // The extra pump shows no late completion line from the released world.
  EXPECT_TRUE(takeReports().empty());
}

TEST_F(FetchEntries, LocalAssetsComeFromTheHostThenTheResourceFoldersAndKeepTheirIds) {
  // The folder name carries the process id, so test processes running side by side do not share
  // it.
  const std::filesystem::path folder = std::filesystem::path(g_get_tmp_dir()) / ("vantrel-local-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "page.txt") << "from folder";
  std::ofstream(folder / "both.txt") << "folder copy";
  VantrelResources::registerFolder(folder);
  // The host callback answers only both.txt. page.txt falls through to the registered folder, and
  // both.txt shows the host is asked before the folder.
  engine->setFetchLocal([](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    if (name != "both.txt") return std::nullopt;
    const std::string bytes = "host copy";
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  });
  EXPECT_EQ(text("_creatorUtils.fetchToText(_creatorUtils.fetchLocal('page.txt'))"), "from folder");
  EXPECT_EQ(text("_creatorUtils.fetchToText(_creatorUtils.fetchLocal('both.txt'))"), "host copy");
  // Asking twice for the same live asset returns the same buffer id.
  EXPECT_EQ(text("_creatorUtils.fetchLocal('page.txt') === _creatorUtils.fetchLocal('page.txt')"), "true");
  // An unknown name, a parent-directory path, an absolute path into the folder, a missing argument
  // and the empty name each yield -1.
  const std::string missing[] = {"'nothing.txt'", "'../page.txt'", "'" + folder.string() + "/page.txt'", "", "''"};
  for (const std::string& name : missing) EXPECT_EQ(text("_creatorUtils.fetchLocal(" + name + ")"), "-1") << name;

  // A disposed asset is loaded anew under a new id.
  const std::string before = text("_creatorUtils.fetchLocal('page.txt')");
  eval("_creatorUtils.disposeFetch(" + before + ");");
  const std::string after = text("_creatorUtils.fetchLocal('page.txt')");
  // Disposing frees the id, so the next fetchLocal reads the file again under a fresh id.
  EXPECT_NE(after, before);
  EXPECT_EQ(text("_creatorUtils.fetchToText(" + after + ")"), "from folder");

  // The registrations are static, so they are reset before the folder is deleted and later tests
  // do not see it.
  VantrelResources::resetRegistrations();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vantrel::testing
