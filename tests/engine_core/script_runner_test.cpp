// vantrel-script: runs a file, prints its console output and exits with its code.

#include "runner_script.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using vantrel::testing::runCommand;
using vantrel::testing::scriptRunnerBinary;
using RunResult = vantrel::testing::ScriptRun;

class ScriptRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vantrel-script-test-XXXXXX";
    ASSERT_NE(g_mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string writeScript(const std::string& name, const std::string& code) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path) << code;
    return path;
  }

  // Standard output only.
  static RunResult run(const std::string& arguments, const std::string& environment = "") {
    return runCommand((environment.empty() ? "" : "env '" + environment + "' ") + scriptRunnerBinary() + " " +
                      arguments + " 2>/dev/null");
  }

  std::string folder_;
};

TEST_F(ScriptRunner, RunsAFileAndExitsWithItsCode) {
  const std::string path = writeScript("ok.js", R"JS(
    console.log("hello");
    setTimeout(function () { console.log("later " + _creatorUtils.platform); test.exit(7); }, 1);
  )JS");
  const RunResult result = run(path);
  EXPECT_EQ(result.output, "hello\nlater linux\n");
  EXPECT_EQ(result.status, 7);
}

TEST_F(ScriptRunner, ExitCodes) {
  struct Case {
    const char* call;
    int status;
  };
  const Case cases[] = {{"test.exit()", 0}, {"test.exit(0)", 0}, {"test.exit(255)", 255},
                        {"test.exit(-1)", 1}, {"test.exit(1.5)", 1}, {"test.exit(NaN)", 1},
                        {"test.exit(3); test.exit(4)", 3}};
  for (const Case& c : cases) {
    const std::string path = writeScript("exit.js", std::string(c.call) + ";");
    EXPECT_EQ(run(path).status, c.status) << c.call;
  }
}

TEST_F(ScriptRunner, TimesOutWith124) {
  const std::string path = writeScript("forever.js", "console.log('waiting'); setInterval(function () {}, 5);");
  const RunResult result = run("--timeout 0.2 " + path);
  EXPECT_EQ(result.output, "waiting\n");
  EXPECT_EQ(result.status, 124);
}

// The runner's script ends the run with status 0 when it quits: there is no launcher to go back
// to. Each run prints "start" once per start of the script.
TEST_F(ScriptRunner, QuitEndsTheRun) {
  struct Case {
    const char* code;
    const char* output;
    int status;
  };
  const Case cases[] = {
      {"_creatorUtils.quit(); console.log('asked');", "start\nasked\n", 0},
      {"setTimeout(function () { _creatorUtils.quit(); }, 1);", "start\n", 0},
      {"_creatorUtils.quit(); test.exit(3);", "start\n", 3},  // the first exit wins
  };
  for (const Case& c : cases) {
    const std::string path = writeScript("quit.js", std::string("console.log('start');\n") + c.code);
    const RunResult result = run("--timeout 5 " + path);
    EXPECT_EQ(result.output.substr(0, 100), c.output) << c.code;
    EXPECT_EQ(result.status, c.status) << c.code;
  }
}

// A project the script opens quits back to the script, started again in a new world, as to a
// launcher; the script's own quit then ends the run. The script counts its starts in a store.
TEST_F(ScriptRunner, AnOpenedProjectQuitsBackToTheScript) {
  writeScript("project.js", "console.log('project'); _creatorUtils.quit();");
  const std::string path = writeScript("launcher.js", R"JS(
    var u = _creatorUtils;
    u.localStorageSetStorage("runner");
    var starts = Number(u.localStorageGetValue("starts") || "0") + 1;
    u.localStorageSetValue("starts", String(starts));
    console.log("start " + starts);
    if (starts === 1) u.run(u.fetchLocal("project.js"), null, "project.js"); else u.quit();
  )JS");
  const RunResult result = run("--timeout 5 " + path, "XDG_DATA_HOME=" + folder_ + "/data");
  EXPECT_EQ(result.output.substr(0, 100), "start 1\nproject\nstart 2\n");
  EXPECT_EQ(result.status, 0);
}

// A project's own file answers fetchLocal before an application resource of the same name: the
// application ships its self-test "bundle.js" among its resources.
TEST_F(ScriptRunner, AProjectsOwnFileAnswersBeforeTheApplicationsOfTheSameName) {
  writeScript("bundle.js", "the project's bundle");
  const std::string path = writeScript("app.js", R"JS(
    var u = _creatorUtils;
    console.log(u.fetchToText(u.fetchLocal("bundle.js")));
    test.exit(0);
  )JS");
  const RunResult result = run("--timeout 5 " + path);
  EXPECT_EQ(result.output.substr(0, result.output.find('\n')), "the project's bundle");
  EXPECT_EQ(result.status, 0);
}

// A command that cannot start (no descriptor left for its output pipe) leaves no file behind in
// the temporary folder.
TEST_F(ScriptRunner, ACommandThatCannotStartLeavesNoFileBehind) {
  const char* given = std::getenv("TMPDIR");
  const std::string tmpdir = given != nullptr ? given : "";
  ASSERT_EQ(setenv("TMPDIR", folder_.c_str(), 1), 0);
  const int lowest = open("/dev/null", O_RDONLY);  // the lowest free descriptor
  ASSERT_GE(lowest, 0);
  close(lowest);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit one = saved;
  one.rlim_cur = static_cast<rlim_t>(lowest) + 1;  // room for the file, none for the pipe
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &one), 0);
  const RunResult result = runCommand("true");
  setrlimit(RLIMIT_NOFILE, &saved);
  if (given != nullptr) {
    setenv("TMPDIR", tmpdir.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  EXPECT_EQ(result.status, -1);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

TEST_F(ScriptRunner, AnUncaughtExceptionIsFatal) {
  const std::string path = writeScript("throws.js", "throw new Error('bad');");
  const RunResult result = run(path);
  EXPECT_EQ(result.output, "JavaScript error: Error: bad\n    at " + path + ":1:16\n");
  EXPECT_EQ(result.status, 1);
}

// The error line, then the file and line (and column where the engine knows it), on standard
// output and again on standard error.
TEST_F(ScriptRunner, ErrorsNameTheFileAndLine) {
  struct Case {
    const char* name;
    const char* code;
    const char* error;
    const char* where;
  };
  const Case cases[] = {
      {"syntax.js", "var a = 1;\nvar b = ;\n", "SyntaxError: Unexpected token ';'", ":2"},
      {"callback.js", "var a = 1;\nsetTimeout(function () {\n  null.x;\n}, 1);\n",
       "TypeError: null is not an object (evaluating 'null.x')", ":3:7"},
      {"listener.js",
       "_creatorUtils.animate(function (progress) {\n  if (progress >= 0) missing();\n}, 10);\n",
       "ReferenceError: Can't find variable: missing", ":2:29"},
  };
  for (const Case& c : cases) {
    const std::string path = writeScript(c.name, c.code);
    const std::string expected = std::string("JavaScript error: ") + c.error + "\n    at " + path + c.where + "\n";
    const RunResult out = run(path);
    EXPECT_EQ(out.output, expected) << c.name;
    EXPECT_EQ(out.status, 1) << c.name;
    const RunResult err = runCommand(scriptRunnerBinary() + " " + path + " 2>&1 >/dev/null");
    EXPECT_EQ(err.output, expected) << c.name;
  }
}

TEST_F(ScriptRunner, BadCommandLinesAreRefused) {
  for (const char* arguments : {"", "--timeout", "--timeout -1 x.js", "--timeout nan x.js", "--bogus x.js",
                                "/nonexistent/file.js"}) {
    EXPECT_EQ(run(arguments).status, 2) << arguments;
  }
}

// A folder, a missing file, a pipe or an unreadable file is refused at once with one line that
// names the path and the reason; nothing waits for the timeout or for a writer.
TEST_F(ScriptRunner, FileProblemsAreNamedAtOnce) {
  const std::string pipePath = folder_ + "/pipe.js";
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  const std::string locked = writeScript("locked.js", "test.exit(0);");
  chmod(locked.c_str(), 0);
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases = {{folder_, "is a folder, not a script file"},
                             {folder_ + "/missing.js", "no such file"},
                             {pipePath, "not a regular file"}};
  if (geteuid() != 0) cases.push_back({locked, "permission denied"});  // root reads anything
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = runCommand(scriptRunnerBinary() + " --timeout 30 '" + c.path + "' 2>&1");
    EXPECT_EQ(result.status, 2) << c.path;
    EXPECT_EQ(result.output, "vantrel-script: cannot read " + c.path + ": " + c.reason + "\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.path;
  }
}

}  // namespace
