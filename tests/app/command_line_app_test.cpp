// The application's command line as a user types it: `--help` (or `-h`) and `--version` print
// their text and exit 0 before anything else starts, so no window opens (they even work without
// a display), and an unknown switch prints the usage and exits 2 the same way; every project
// argument is answered (one naming no readable file ends the start with status 1, one the
// launcher does not open is named on a line and on the launcher's home screen); every argument
// still reaches the launcher's launch().

#include "compressed_bodies.h"
#include "test_server.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, ...) would clash with its names.
#include "child_process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantrel::testing::ChildProcess;

struct Finished {
  std::vector<std::string> lines;
  int status = ChildProcess::kRunning;
};

// The application with its standard error joined to its standard output, through the shell.
ChildProcess startWithErrors(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  std::vector<std::string> shellArguments = {"-c", "exec \"$0\" \"$@\" 2>&1", VANTREL_APP_BINARY};
  shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
  return ChildProcess("/bin/sh", shellArguments, environment);
}

Finished runToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                  bool withErrors = false) {
  ChildProcess app = withErrors ? startWithErrors(arguments, environment)
                                : ChildProcess(VANTREL_APP_BINARY, arguments, environment);
  app.waitForLine("<never>", std::chrono::seconds(10));  // reads to the end of the output
  Finished finished;
  finished.status = app.end(0, std::chrono::seconds(10));
  finished.lines = app.lines();
  if (finished.status == ChildProcess::kRunning) app.end(SIGKILL);
  return finished;
}

// The application with its standard error written to the file `errors`, run from `folder` when
// one is given.
ChildProcess startWithErrorFile(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                                const fs::path& errors, const fs::path& folder = {}) {
  std::vector<std::string> shellArguments = {
      "-c", "errors=\"$1\"; folder=\"$2\"; shift 2; if [ -n \"$folder\" ]; then cd \"$folder\" || exit 9; fi; "
            "exec \"$@\" 2>\"$errors\"",
      "sh", errors.string(), folder.string(), VANTREL_APP_BINARY};
  shellArguments.insert(shellArguments.end(), arguments.begin(), arguments.end());
  return ChildProcess("/bin/sh", shellArguments, environment);
}

std::vector<std::string> fileLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The launch rule as refusals name it.
const std::string kRule =
    " (projects open from https URLs, or from http URLs on this machine (localhost, 127.x.x.x, [::1]), without a "
    "user name or password)";

bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const auto& line : lines) {
    if (line == wanted) return true;
  }
  return false;
}

TEST(CommandLine, HelpAndVersionPrintAndExitBeforeAnythingStarts) {
  const std::string version = std::string("vantrel ") + VANTREL_PROJECT_VERSION + " (script runtime 1.0.0)";
  struct Case {
    std::vector<std::string> arguments;
    std::string firstLine;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: vantrel [PROJECT] [ARGUMENT...]"},
      {{"-h"}, "Usage: vantrel [PROJECT] [ARGUMENT...]"},
      {{"--verify", "-h", "app.js"}, "Usage: vantrel [PROJECT] [ARGUMENT...]"},
      {{"--version"}, version},
      {{"--verify", "--version"}, version},
  };
  // With the test display and with none at all: a start that went on would open a window, or
  // fail for want of one.
  const std::vector<std::vector<std::string>> environments = {{}, {"DISPLAY="}};
  for (const auto& environment : environments) {
    for (const Case& c : cases) {
      const std::string what = c.arguments.front() + (environment.empty() ? " with a display" : " without a display");
      const Finished run = runToEnd(c.arguments, environment);
      EXPECT_EQ(run.status, 0) << what;
      ASSERT_FALSE(run.lines.empty()) << what;
      EXPECT_EQ(run.lines.front(), c.firstLine) << what;
      EXPECT_FALSE(contains(run.lines, "[VantrelApp] applicationDidFinishLaunching")) << what;
    }
  }
}

TEST(CommandLine, HelpNamesTheArgumentsSwitchesAndEnvironment) {
  const Finished run = runToEnd({"--help"}, {"DISPLAY="});
  std::string text;
  for (const auto& line : run.lines) text += line + "\n";
  for (const char* word : {"PROJECT", "http://127.0.0.1", "https://", "launch()", "--verify", "--verify-launcher",
                           "--version", "DISPLAY", "VANTREL_APP_RESOURCES", "VANTREL_SCREENSHOT", "XDG_DATA_HOME",
                           "docs/scripting.md"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

// Arguments after the project are the project's own, informing switches and ones that only
// look like switches included.
TEST(CommandLine, OtherArgumentsStillReachTheLauncher) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
  std::string pattern = (fs::temp_directory_path() / "vantrel-command-line-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  std::ofstream(folder / "launcher.js") << "function launch(argv) { console.log('[fixture] argv ' + JSON.stringify(argv)); }\n";
  const std::string project = (folder / "app.js").string();
  std::ofstream(project) << "1\n";
  ChildProcess started(VANTREL_APP_BINARY, {project, "--helpful", "-hv", "--version2", "plain", "--version", "--help"},
                       {"VANTREL_APP_RESOURCES=" + folder.string()});
  EXPECT_TRUE(started.waitForLine("[fixture] argv ")) << started.transcript();
  EXPECT_EQ(started.after("[fixture] argv "), std::string("[\"") + VANTREL_APP_BINARY + "\",\"" + project +
                                                  "\",\"--helpful\",\"-hv\",\"--version2\",\"plain\",\"--version\",\"--help\"]");
  started.end(SIGTERM);
  std::error_code error;
  fs::remove_all(folder, error);
}

// A switch the application does not know, before the project, ends it at once with the usage.
TEST(CommandLine, AnUnknownSwitchPrintsTheUsageAndExits2) {
  const std::vector<std::vector<std::string>> commandLines = {
      {"--verfy"}, {"-x"}, {"-x", "app.js"}, {"--verify", "--verfy"}, {"-"}, {"-x.js"}};
  for (const auto& arguments : commandLines) {
    const Finished run = runToEnd(arguments, {"DISPLAY="}, true);
    std::string unknown;
    for (const auto& argument : arguments) {
      if (argument != "--verify" && unknown.empty()) unknown = argument;
    }
    EXPECT_EQ(run.status, 2) << unknown;
    ASSERT_FALSE(run.lines.empty()) << unknown;
    EXPECT_EQ(run.lines.front(), "vantrel: unknown switch " + unknown);
    EXPECT_TRUE(contains(run.lines, "Usage: vantrel [PROJECT] [ARGUMENT...]")) << unknown;
    EXPECT_FALSE(contains(run.lines, "[VantrelApp] applicationDidFinishLaunching")) << unknown;
  }
}

class ProjectArguments : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
    std::string pattern = (fs::temp_directory_path() / "vantrel-project-arguments-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    fs::create_directories(folder / "data");
    std::ofstream(folder / "page.html") << "<!DOCTYPE html><html></html>\n";
    std::ofstream(folder / "notes.txt") << "console.log('[fixture] notes ran');\n";
    std::ofstream(folder / "README") << "console.log('[fixture] readme ran');\n";
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(folder, error);
  }
  std::vector<std::string> environment() const {
    return {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES, "XDG_DATA_HOME=" + (folder / "data").string()};
  }
  std::string at(const std::string& name) const { return (folder / name).string(); }

  fs::path folder;
};

// An argument naming no readable file, whatever its name, ends the start with the reason.
TEST_F(ProjectArguments, OneNamingNoReadableFileEndsTheStartWithStatus1) {
  struct Case {
    std::string argument;
    std::string reason;
  };
  const Case cases[] = {
      {at("nope.js"), "no such file"},
      {at("missing.html"), "no such file"},
      {at("missing"), "no such file"},
      {folder.string(), "is a folder, not a script file"},
  };
  for (const Case& c : cases) {
    const Finished run = runToEnd({c.argument}, environment(), true);
    EXPECT_EQ(run.status, 1) << c.argument;
    EXPECT_TRUE(contains(run.lines, "vantrel: cannot open the project " + c.argument + ": " + c.reason)) << c.argument;
    EXPECT_FALSE(contains(run.lines, "[launcher] home screen shown")) << c.argument;
  }
}

// A file that is not a ".js" script, and a URL the launch rule refuses, are named with the
// reason on a line and on the launcher's home screen, which stays on show.
TEST_F(ProjectArguments, OneTheLauncherDoesNotOpenIsNamedAndTheHomeScreenSaysWhy) {
  const std::string notScript = "not a .js script (the launcher opens script files ending \".js\" and project URLs)";
  const std::string rule =
      " (projects open from https URLs, or from http URLs on this machine (localhost, 127.x.x.x, [::1]), without a "
      "user name or password)";
  struct Case {
    std::string argument;
    std::string reason;
  };
  const Case cases[] = {
      {at("page.html"), notScript},
      {at("notes.txt"), notScript},
      {at("README"), notScript},
      {"http://example.com/app.js", "plain http from another machine" + rule},
      {"http://user@127.0.0.1:8000/app.js", "a URL with a user name or password" + rule},
      {"ftp://127.0.0.1/app.js", "not an http or https URL" + rule},
  };
  for (const Case& c : cases) {
    ChildProcess app = startWithErrors({c.argument, "--project-flag"}, environment());
    const std::string answer = c.argument + ": " + c.reason;
    EXPECT_TRUE(app.waitForLine("[launcher] home screen shown")) << app.transcript();
    EXPECT_EQ(app.count("vantrel: cannot open the project " + answer), 1) << app.transcript();
    EXPECT_EQ(app.count("[launcher] not opened: " + answer), 1) << app.transcript();
    EXPECT_EQ(app.count("[fixture]"), 0) << app.transcript();
    EXPECT_EQ(app.end(SIGTERM), 0) << c.argument;
  }
}

// Schemes and hosts compare without regard to letter case.
TEST_F(ProjectArguments, UrlsOpenWhateverTheLetterCaseOfTheirSchemeAndHost) {
  vantrel::testing::TestServer server;
  vantrel::testing::HttpReply script;
  script.body = "console.log('[fixture] served ' + _creatorUtils.getLaunchUrl());";
  server.route("/app.js", script);
  const std::string port = std::to_string(server.port());
  for (const std::string& url : {"HTTP://127.0.0.1:" + port + "/app.js", "http://LOCALHOST:" + port + "/app.js"}) {
    ChildProcess app = startWithErrors({url}, environment());
    EXPECT_TRUE(app.waitForLine("[fixture] served ")) << app.transcript();
    EXPECT_EQ(app.count("vantrel: cannot open the project"), 0) << app.transcript();
    app.end(SIGTERM);
  }
}

// A URL's password is never shown: not on the lines of the refusal, the launcher's home screen
// (whose line is its text) or the launch call, wherever the URL stands on the command line.
TEST_F(ProjectArguments, NoLineOrScreenShowsTheUrlsPassword) {
  const std::string rule = kRule;
  ChildProcess app = startWithErrors({"https://user:s3cr3t@127.0.0.1:1/app.js", "http://other:s3cr3t@example.com/"},
                                     environment());
  EXPECT_TRUE(app.waitForLine("[launcher] home screen shown")) << app.transcript();
  const std::string answer = "https://user@127.0.0.1:1/app.js: a URL with a user name or password" + rule;
  EXPECT_EQ(app.count("vantrel: cannot open the project " + answer), 1) << app.transcript();
  EXPECT_EQ(app.count("[launcher] not opened: " + answer), 1) << app.transcript();
  EXPECT_NE(app.after("[VantrelApp] launch(").find("\"https://user@127.0.0.1:1/app.js\",\"http://other@example.com/\""),
            std::string::npos)
      << app.transcript();
  EXPECT_EQ(app.transcript().find("s3cr3t"), std::string::npos) << app.transcript();
  EXPECT_EQ(app.end(SIGTERM), 0);
}

// The project argument runs the file it names, whatever its name (one of the application's own
// script names too) and through a symbolic link into another folder; what follows it, "--verify"
// included, is the project's.
TEST_F(ProjectArguments, TheProjectIsTheFileTheArgumentNames) {
  fs::create_directories(folder / "mine");
  fs::create_directories(folder / "elsewhere");
  for (const char* name : {"launcher.js", "bundle.js", "app.js"}) {
    std::ofstream(folder / "mine" / name) << "console.log('[fixture] ran mine/" << name << "');\n";
  }
  std::ofstream(folder / "elsewhere" / "real.js") << "console.log('[fixture] ran elsewhere/real.js');\n";
  fs::create_symlink("../elsewhere/real.js", folder / "mine" / "linked.js");
  struct Case {
    std::vector<std::string> arguments;
    fs::path workingFolder;
    std::string ran;
  };
  const Case cases[] = {
      {{at("mine/launcher.js")}, {}, "mine/launcher.js"},
      {{at("mine/bundle.js")}, {}, "mine/bundle.js"},
      {{"launcher.js"}, folder / "mine", "mine/launcher.js"},
      {{at("mine/linked.js")}, {}, "elsewhere/real.js"},
      {{at("mine/app.js"), "--verify"}, {}, "mine/app.js"},
  };
  for (const Case& c : cases) {
    const std::string what = c.arguments.front() + (c.workingFolder.empty() ? "" : " in " + c.workingFolder.string());
    ChildProcess app = startWithErrorFile(c.arguments, environment(), folder / "errors.txt", c.workingFolder);
    EXPECT_TRUE(app.waitForLine("[fixture] ran ")) << what << "\n" << app.transcript();
    EXPECT_EQ(app.after("[fixture] ran "), c.ran) << what;
    EXPECT_EQ(app.count("[launcher] home screen shown"), 0) << what << "\n" << app.transcript();
    EXPECT_EQ(app.count("[verify]"), 0) << what << "\n" << app.transcript();
    EXPECT_EQ(app.end(SIGTERM), 0) << what;
    EXPECT_FALSE(contains(fileLines(folder / "errors.txt"), "vantrel: cannot open the project " + c.arguments.front()))
        << what;
  }
}

// A project that fails to start, whatever the failure, says so on standard error as an error
// that ends a running project does: "JavaScript error: " and the error, then where it happened
// when the project threw. The launcher's screen and lines stay as they are.
TEST_F(ProjectArguments, AProjectThatFailsToStartSaysSoOnStandardError) {
  vantrel::testing::TestServer server;
  vantrel::testing::HttpReply page;
  page.body = "<!DOCTYPE html><html><body>Sign in</body></html>\n";
  server.route("/page.js", page);
  vantrel::testing::HttpReply moved;
  moved.status = 302;
  moved.headers = {{"Location", "http://example.com/app.js"}};
  server.route("/moved.js", moved);
  const std::string half = "console.log('[fixture] ran');";  // 29 bytes of a 58-byte script
  vantrel::testing::RawTcpServer cut("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 58\r\n\r\n" + half);
  vantrel::testing::RawTcpServer unended("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1d\r\n" + half + "\r\n");
  // A brotli script cut inside a whole frame, and 2 GiB of zeros in 2 MiB of gzip.
  const std::string encoded = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Encoding: ";
  const std::string packed = vantrel::testing::brotliEncoded("console.log('[fixture] ran');\n" + std::string(400, ' ') +
                                                              "console.log('[fixture] ran to the end');\n");
  const std::string packedHalf = packed.substr(0, packed.size() / 2);
  vantrel::testing::RawTcpServer brotliCut(encoded + "br\r\nContent-Length: " + std::to_string(packedHalf.size()) +
                                           "\r\n\r\n" + packedHalf);
  const std::string bomb = vantrel::testing::gzipBomb(2048);
  vantrel::testing::RawTcpServer bombServer(encoded + "gzip\r\nContent-Length: " + std::to_string(bomb.size()) +
                                            "\r\n\r\n" + bomb);
  std::ofstream(folder / "syntax.js") << "var a = 1;\nvar b = ;\n";
  std::ofstream(folder / "throws.js") << "var a = 1;\n\nnull.x;\n";
  std::ofstream(folder / "later.js") << "setTimeout(function () {\n  null.x;\n}, 0);\n";
  const std::string nullX = "JavaScript error: TypeError: null is not an object (evaluating 'null.x')";
  const std::string failed = "The project failed to start: ";
  const std::string notOpened = "Could not open the project: ";
  const std::string rule = kRule;
  struct Case {
    std::string argument;
    std::string launcherLine;  // the launcher's own line, as before; empty: the project ran
    std::vector<std::string> errors;
  };
  const std::string missing = server.url("/missing.js");
  const std::string html = server.url("/page.js");
  const std::string redirected = server.url("/moved.js");
  const std::vector<Case> cases = {
      {at("syntax.js"), failed + "SyntaxError: Unexpected token ';' (at syntax.js:2)",
       {"JavaScript error: SyntaxError: Unexpected token ';'", "    at syntax.js:2"}},
      {at("throws.js"), failed + "TypeError: null is not an object (evaluating 'null.x') (at throws.js:3:5)",
       {nullX, "    at throws.js:3:5"}},
      {missing, notOpened + missing + " answered 404", {"JavaScript error: " + notOpened + missing + " answered 404"}},
      {html, notOpened + html + " answered with a web page (HTML), not a script",
       {"JavaScript error: " + notOpened + html + " answered with a web page (HTML), not a script"}},
      {redirected,
       notOpened + redirected + ": redirect from " + redirected +
           " to http://example.com/app.js refused: plain http from another machine" + rule,
       {"JavaScript error: " + notOpened + redirected + ": redirect from " + redirected +
        " to http://example.com/app.js refused: plain http from another machine" + rule}},
      {cut.url("/app.js"), notOpened + cut.url("/app.js") + ": connection closed after 29 of 58 bytes",
       {"JavaScript error: " + notOpened + cut.url("/app.js") + ": connection closed after 29 of 58 bytes"}},
      {unended.url("/app.js"),
       notOpened + unended.url("/app.js") + ": connection closed after 29 bytes of a chunked body, before its end",
       {"JavaScript error: " + notOpened + unended.url("/app.js") +
        ": connection closed after 29 bytes of a chunked body, before its end"}},
      {brotliCut.url("/app.js"), notOpened + brotliCut.url("/app.js") + ": br compressed body ended early",
       {"JavaScript error: " + notOpened + brotliCut.url("/app.js") + ": br compressed body ended early"}},
      {bombServer.url("/app.js"),
       notOpened + bombServer.url("/app.js") + ": gzip compressed body larger than 256 MiB once decoded",
       {"JavaScript error: " + notOpened + bombServer.url("/app.js") +
        ": gzip compressed body larger than 256 MiB once decoded"}},
  };
  const fs::path errors = folder / "errors.txt";
  for (const Case& c : cases) {
    ChildProcess app = startWithErrorFile({c.argument}, environment(), errors);
    EXPECT_TRUE(app.waitForLine("[launcher] " + c.launcherLine)) << c.argument << "\n" << app.transcript();
    EXPECT_EQ(app.count("[fixture]"), 0) << c.argument << "\n" << app.transcript();
    EXPECT_EQ(app.end(SIGTERM), 0) << c.argument;
    std::vector<std::string> reported;
    for (const std::string& line : fileLines(errors)) {
      if (line.starts_with("JavaScript error") || line.starts_with("    at ")) reported.push_back(line);
      EXPECT_EQ(line.find("CRITICAL"), std::string::npos) << c.argument << ": " << line;
    }
    EXPECT_EQ(reported, c.errors) << c.argument;
  }

  // The same error once the project runs ends it with the same lines.
  ChildProcess later = startWithErrorFile({at("later.js")}, environment(), errors);
  EXPECT_EQ(later.end(0, std::chrono::seconds(20)), 1) << later.transcript();
  const std::vector<std::string> laterErrors = fileLines(errors);
  ASSERT_GE(laterErrors.size(), 2u);
  EXPECT_TRUE(contains(laterErrors, nullX));
  bool located = false;
  for (const std::string& line : laterErrors) located = located || line.starts_with("    at later.js:2:");
  EXPECT_TRUE(located) << laterErrors.back();
}

}  // namespace
