// The application and the runner with a stand-in portal on a private bus: a file picked in the
// application reaches the script and its share is shown through OpenDirectory; the shared file
// and its text stay in the user's data folder once the process has ended, however it ended, and
// nothing is left in the temporary folder.

#include "fake_portal.h"
#include "platform/main_loop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Picks a file, prints it, shares it and says so; `ending` is what the script does after.
std::string pickAndShare(const std::string& ending) {
  // The script runs in both binaries. The picker's list has a first entry whose element 0 goes to
  // fetchToText and shareMedia, and whose elements 1 and 2 print as ["picked note.txt",9],
  // matching the 9 bytes of "note text". "shared" is logged 100 ms after sharing, and ending runs
  // 300 ms after that.
  return R"JS(
_creatorUtils.openFilePicker(function (list) {
  console.log("[fixture] picked " + JSON.stringify([list[0][1], list[0][2]]) + " " +
              _creatorUtils.fetchToText(list[0][0]));
  _creatorUtils.shareMedia(list[0][0], "caption");
  setTimeout(function () {
    console.log("[fixture] shared");
    setTimeout(function () { )JS" + ending + R"JS( }, 300);
  }, 100);
}, null, false, "text/*");
)JS";
}

// Collects the child's stdout as complete lines; pending holds a trailing partial line until its
// newline arrives.
struct Child {
  pid_t pid = -1;
  int output = -1;
  std::vector<std::string> lines;
  std::string pending;

  // Reads what is there without blocking.
  void read() {
    char buffer[4096];
    ssize_t count;
    while ((count = ::read(output, buffer, sizeof buffer)) > 0) pending.append(buffer, static_cast<size_t>(count));
    size_t newline;
    while ((newline = pending.find('\n')) != std::string::npos) {
      lines.push_back(pending.substr(0, newline));
      pending.erase(0, newline + 1);
    }
  }
  bool has(const std::string& prefix) const {
    for (const auto& line : lines) {
      if (line.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }
  std::string all() const {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
  }
};

Child start(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    // putenv changes only the forked child's environment, and the strings live in the child's copy
    // of environment until exec.
    for (const auto& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> args;
    std::vector<std::string> copies = argv;
    for (auto& argument : copies) args.push_back(argument.data());
    args.push_back(nullptr);
    // execv takes a path without a PATH search; exit status 127 marks an exec failure.
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent closes the write end so read sees end of file once the child exits; non-blocking
  // mode keeps read() from stalling the main loop.
  close(fds[1]);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  child.output = fds[0];
  return child;
}

// Pumps this process's loop (the portal lives on it) and reads the child until `done`.
bool runUntil(Child& child, FakePortal& portal, const std::string& pick, const std::function<bool()>& done) {
  // answered counts the calls already responded to, so each OpenFile the child makes is answered
  // once, with success and the one picked URI, while this process's loop runs the portal.
  size_t answered = 0;
  return platform::pumpMainLoopUntil(
      [&] {
        child.read();
        while (answered < portal.calls.size()) portal.respond(answered++, 0, {pick});
        return done();
      },
      std::chrono::seconds(20));
}

int waitForExit(Child& child) {
  int status = 0;
  // Polls up to 200 times with 50 ms pumps, about 10 s, keeping the portal served and the pipe
  // drained. It returns the exit code, the negated signal number, or -999 after a forced kill.
  for (int i = 0; i < 200; ++i) {
    if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
      child.read();
      close(child.output);
      return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    platform::pumpMainLoop(std::chrono::milliseconds(50));
    child.read();
  }
  kill(child.pid, SIGKILL);
  waitpid(child.pid, &status, 0);
  close(child.output);
  return -999;
}

std::vector<std::string> entriesOf(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(fs::relative(entry.path(), folder).string());
  }
  // Sorting puts a share file before its caption file, whose name is the same plus ".txt".
  std::sort(names.begin(), names.end());
  return names;
}

class ProcessExit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { bus = new TestBus(); }
  static void TearDownTestSuite() {
    delete bus;
    bus = nullptr;
  }
  void SetUp() override {
    gchar* made = g_dir_make_tmp("vantrel-exit-test-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    folder = made;
    g_free(made);
    // tmp, resources and files are made here; data is left for the program to create.
    fs::create_directories(folder / "tmp");
    fs::create_directories(folder / "resources");
    fs::create_directories(folder / "files");
    std::ofstream(folder / "files" / "picked note.txt") << "note text";
    gchar* uri = g_filename_to_uri((folder / "files" / "picked note.txt").c_str(), nullptr, nullptr);
    pick = uri;
    g_free(uri);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // The child's bus, temporary folder, resources and data home all point inside the test folder.
  std::vector<std::string> environment() const {
    return {"DBUS_SESSION_BUS_ADDRESS=" + bus->address(), "TMPDIR=" + (folder / "tmp").string(),
            "VANTREL_APP_RESOURCES=" + (folder / "resources").string(), "XDG_DATA_HOME=" + (folder / "data").string()};
  }
  fs::path sharedFolder() const { return folder / "data" / "Vantrel" / "shared"; }
  // One shared file, the picked text, with its caption beside it; then none, for the next run.
  void expectOneSharedFileAndTakeIt() const {
    ASSERT_TRUE(fs::is_directory(sharedFolder())) << "no " << sharedFolder();
    const std::vector<std::string> entries = entriesOf(sharedFolder());
    // Expects exactly a share-*.txt file and its caption beside it. The folder is removed at the
    // end so the next loop iteration again expects exactly one.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].rfind("share-", 0), 0u) << entries[0];
    EXPECT_EQ(entries[0].substr(entries[0].size() - 4), ".txt");
    EXPECT_EQ(entries[1], entries[0] + ".txt");
    EXPECT_EQ(contents(sharedFolder() / entries[0]), "note text");
    EXPECT_EQ(contents(sharedFolder() / entries[1]), "caption");
    std::error_code ignored;
    fs::remove_all(sharedFolder(), ignored);
  }
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static TestBus* bus;
  fs::path folder;
  std::string pick;
};

TestBus* ProcessExit::bus = nullptr;

TEST_F(ProcessExit, TheApplicationPicksFromThePortalShowsTheShareAndKeepsItAfterSignals) {
  // TestBus keeps DISPLAY, which the application needs for its window.
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // An empty ending leaves the application running until it is signalled.
    std::ofstream(folder / "resources" / "initial.js") << pickAndShare("");
    FakePortal portal(bus->address());
    Child child = start({VANTREL_APP_BINARY}, environment());
    const bool shown = runUntil(child, portal, pick, [&] { return child.has("[fixture] shared") && !portal.directories.empty(); });
    EXPECT_TRUE(shown) << child.all();
    ASSERT_EQ(portal.calls.size(), 1u) << child.all();
    EXPECT_EQ(portal.calls[0].parentWindow.rfind("x11:", 0), 0u);
    // The parent window must be "x11:" followed by a non-empty identifier.
    EXPECT_GT(portal.calls[0].parentWindow.size(), 4u);
    EXPECT_TRUE(child.has("[fixture] picked [\"picked note.txt\",9] note text")) << child.all();
    // The guard is needed because shown may already have failed, and directories may then be
    // empty.
    if (!portal.directories.empty()) {
      EXPECT_EQ(portal.directories[0].parentWindow, portal.calls[0].parentWindow);
      EXPECT_EQ(fs::path(portal.directories[0].path).parent_path(), sharedFolder());
    }
    kill(child.pid, signal);
    // Either signal must end the application with status 0.
    EXPECT_EQ(waitForExit(child), 0);
    expectOneSharedFileAndTakeIt();
    EXPECT_TRUE(entriesOf(folder / "tmp").empty());
  }
}

TEST_F(ProcessExit, TheRunnerKeepsTheShareAfterItsEndAndAfterAnError) {
  // Pairs each ending with the exit status expected from the runner.
  const std::pair<const char*, int> endings[] = {{"test.exit(0);", 0}, {"throw new Error('ending');", 1}};
  for (const auto& [ending, status] : endings) {
    SCOPED_TRACE(ending);
    const fs::path script = folder / "script.js";
    std::ofstream(script) << pickAndShare(ending);
    FakePortal portal(bus->address());
    Child child = start({VANTREL_SCRIPT_BINARY, script.string()}, environment());
    ASSERT_TRUE(runUntil(child, portal, pick, [&] { return child.has("[fixture] shared"); })) << child.all();
    // The runner has no window, so the parent window is empty.
    EXPECT_EQ(portal.calls.at(0).parentWindow, "");
    EXPECT_TRUE(child.has("[fixture] picked [\"picked note.txt\",9] note text")) << child.all();
    EXPECT_EQ(waitForExit(child), status);
    EXPECT_TRUE(portal.directories.empty());  // no window: nothing shown
    expectOneSharedFileAndTakeIt();
    EXPECT_TRUE(entriesOf(folder / "tmp").empty());
  }
}

}  // namespace
}  // namespace vantrel::testing
