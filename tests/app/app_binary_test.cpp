// The application binary in a window under the test display, with fixture resource folders:
// start-up lines, the launch argument, getArgv() and systemInfo(), the language, the launcher
// scripts, a screenshot of the window, and the libraries an app without 3D, media or network
// maps.

#include "platform/view/image.h"
#include "platform/view/png.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Everything one run of the application left behind: its standard output split into lines in the
// order read, and how the process ended.
struct AppRun {
  std::vector<std::string> lines;
  // Stays -1 when the pipe cannot be made; otherwise it is set from waitpid as described where it
  // is assigned.
  int status = -1;
  std::string maps;  // the process's /proc/PID/maps when the awaited line came

  // The text after `prefix` on the first line that starts with it.
  std::string after(const std::string& prefix) const {
    // rfind with position 0 only tests whether the line starts with the prefix, so the prefix
    // appearing later in a line does not count.
    for (const auto& line : lines) {
      if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    // A marker text rather than an empty string, so a failed EXPECT_EQ shows that the line never
    // appeared.
    return "<missing>";
  }
  // Whole-line equality, unlike after and indexOf, which match a prefix.
  bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  // The first line starting with the prefix, or -1; tests compare these indices to check the order
  // of start-up lines.
  int indexOf(const std::string& prefix) const {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    }
    return -1;
  }
};

// Runs the application until a line equal to `until` appears (or 20 s pass), then ends it with
// SIGTERM. `environment` entries are "NAME=value". With a working directory the application
// starts there; with `withErrors` its standard error is read too.
AppRun runApp(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
           const std::string& until, const fs::path& workingDirectory = {}, bool withErrors = false) {
  int pipeFds[2];
  // A failed pipe returns an empty run (no lines, status -1) without starting anything.
  if (pipe(pipeFds) != 0) return {};
  const pid_t child = fork();
  // Child: standard output, and with withErrors standard error too, go into the pipe's write end.
  if (child == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    if (withErrors) dup2(pipeFds[1], STDERR_FILENO);
    // Exits 126 when the working directory cannot be entered, which keeps it apart from 127 for a
    // failed execv below.
    if (!workingDirectory.empty() && chdir(workingDirectory.c_str()) != 0) _exit(126);
    // Both pipe ends close after dup2, so the only write end the child keeps is its standard
    // output; the parent's read then ends when the application closes it.
    close(pipeFds[0]);
    close(pipeFds[1]);
    // putenv keeps the given pointer rather than copying; the caller's strings live until execv,
    // which passes this environment on.
    for (const auto& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    // argv[0] is the binary's path; StartUpLinesInOrderWithoutArguments expects exactly it as
    // launch's only argument.
    std::string binary = VANTREL_APP_BINARY;
    argv.push_back(binary.data());
    // execv wants non-const char pointers, so the arguments are copied into strings this branch
    // may hand out.
    std::vector<std::string> copies = arguments;
    for (auto& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  // Parent: without closing its own write end, read would never see end of file even after the
  // child exits.
  close(pipeFds[1]);
  AppRun run;
  std::string pending;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool seen = false;
  bool open = true;
  // Reads until the awaited line is seen, the pipe closes, or 20 s pass; "<never>" as `until` thus
  // reads until the application ends by itself or the deadline comes.
  while (open && !seen && std::chrono::steady_clock::now() < deadline) {
    pollfd watch{pipeFds[0], POLLIN, 0};
    // The 100 ms poll timeout lets the deadline be checked even when the application writes
    // nothing; a timeout or a poll error just loops.
    if (poll(&watch, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t count = read(pipeFds[0], buffer, sizeof buffer);
    // 0 is end of file (every write end closed) and below 0 a read error; both stop reading.
    if (count <= 0) {
      open = false;
      break;
    }
    pending.append(buffer, static_cast<size_t>(count));
    size_t newline;
    // Only complete lines are taken; the tail after the last newline waits in pending for the next
    // read. For "a\nb", "a" becomes a line and "b" stays.
    while ((newline = pending.find('\n')) != std::string::npos) {
      run.lines.push_back(pending.substr(0, newline));
      pending.erase(0, newline + 1);
      // The inner loop still splits the rest of the buffer, so lines read in the same chunk after
      // `until` are kept too.
      if (run.lines.back() == until) seen = true;
    }
  }
  if (seen) {
    // Read while the child is still running, so maps lists the libraries mapped at the moment the
    // awaited line arrived.
    std::ifstream maps("/proc/" + std::to_string(child) + "/maps");
    run.maps.assign(std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>());
  }
  // Sent even when the child has already ended; it is not yet reaped, so the pid still names it.
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  // Whatever was still on its way.
  char buffer[4096];
  ssize_t count;
  while ((count = read(pipeFds[0], buffer, sizeof buffer)) > 0) pending.append(buffer, static_cast<size_t>(count));
  std::istringstream rest(pending);
  // getline also returns a final piece without a newline, so a last unterminated line is not lost.
  for (std::string line; std::getline(rest, line);) run.lines.push_back(line);
  close(pipeFds[0]);
  // The exit code, or the negated signal number when a signal ended it; tests that expect 0 after
  // the SIGTERM above therefore require the application to exit normally on it.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return run;
}

// Each test gets a fresh temporary folder holding an empty resources folder, removed afterwards.
class AppBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    // The application opens a real window, so without DISPLAY the test fails at once.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable
    // string.
    std::string pattern = (fs::temp_directory_path() / "vantrel-app-bin-XXXXXX").string();
    folder = mkdtemp(pattern.data());
    fs::create_directories(folder / "resources");
  }
  void TearDown() override {
    std::error_code error;
    // The error_code overload keeps cleanup from throwing during TearDown.
    fs::remove_all(folder, error);
  }
  // Paths are relative to the test folder; missing parent folders are created first.
  void write(const fs::path& path, const std::string& text) const {
    fs::create_directories((folder / path).parent_path());
    std::ofstream(folder / path) << text;
  }
  std::string resourcesVariable() const { return "VANTREL_APP_RESOURCES=" + (folder / "resources").string(); }

  // A launcher that prints each value it can see on its own "[fixture] " line and ends with
  // "[fixture] done", the line most tests wait for.
  static constexpr const char* kReportingLauncher = R"JS(
function launch(argv) {
  console.log("[fixture] argv " + JSON.stringify(argv));
  console.log("[fixture] getArgv " + JSON.stringify(_creatorUtils.getArgv()));
  console.log("[fixture] systemInfo " + JSON.stringify(_creatorUtils.systemInfo()));
  console.log("[fixture] language " + _creatorUtils.language);
  console.log("[fixture] done");
}
)JS";

  fs::path folder;
};

TEST_F(AppBinary, StartUpLinesInOrderWithoutArguments) {
  write("resources/launcher.js", kReportingLauncher);
  // LANGUAGE lists pt_BR first, and the launcher is expected to report just "pt".
  const AppRun run = runApp({}, {resourcesVariable(), "LANGUAGE=pt_BR:en"}, "[fixture] done");
  ASSERT_TRUE(run.has("[fixture] done"));
  // The first two lines are fixed at index 0 and index 1 exactly, and the launch line comes before
  // anything the launcher prints.
  EXPECT_EQ(run.indexOf("[VantrelApp] applicationDidFinishLaunching"), 0);
  EXPECT_EQ(run.indexOf("[provenance] runtime 1.0.0 \u00b7 creator-gl physics="), 1);
  const int launch = run.indexOf("[VantrelApp] launch(");
  EXPECT_GT(launch, 1);
  EXPECT_LT(launch, run.indexOf("[fixture] argv"));
  EXPECT_EQ(run.after("[VantrelApp] launch("), nlohmann::json::array({VANTREL_APP_BINARY}).dump() + ")");
  EXPECT_EQ(run.after("[fixture] argv "), nlohmann::json::array({VANTREL_APP_BINARY}).dump());
  // With no project argument getArgv gives an empty string, which JSON.stringify prints as two
  // quote marks.
  EXPECT_EQ(run.after("[fixture] getArgv "), "\"\"");
  EXPECT_EQ(run.after("[fixture] language "), "pt");
  EXPECT_EQ(run.status, 0);
}

TEST_F(AppBinary, SystemInfoHasTheLinuxShapeAndTheWindowSize) {
  write("resources/launcher.js", kReportingLauncher);
  const AppRun run = runApp({}, {resourcesVariable()}, "[fixture] done");
  // Parsing with exceptions off gives a discarded value on bad text, so is_object fails with the
  // raw line shown.
  const nlohmann::json info = nlohmann::json::parse(run.after("[fixture] systemInfo "), nullptr, false);
  ASSERT_TRUE(info.is_object()) << run.after("[fixture] systemInfo ");
  EXPECT_EQ(info["app"], "1.0.0");
  EXPECT_EQ(info["platform"].get<std::string>().rfind("Linux ", 0), 0u);
  EXPECT_EQ(info["backend"], "OpenGL (Filament)");
  EXPECT_TRUE(info["cpuCores"].is_number_integer());
  // 960 by 640 is the window size, also checked against the saved screenshot below.
  EXPECT_EQ(info["window"], (nlohmann::json{{"width", 960}, {"height", 640}}));
}

// The first argument that is not a switch is the project; what follows it is the project's.
// URLs are told by their scheme in any letter case.
TEST_F(AppBinary, LaunchArgumentRules) {
  write("resources/launcher.js", kReportingLauncher);
  write("first/app.js", "1");
  // The run starts in the test folder so relative project paths resolve there; "<never>" waits
  // until the application ends, expected here with status 2.
  const AppRun local = runApp({"--verify-launcher-not", "first/app.js"}, {resourcesVariable()}, "<never>", folder);
  EXPECT_EQ(local.status, 2) << "an unknown switch before the project";
  // Arguments after the project belong to it: getArgv reports only the project, even with "-x"
  // behind it.
  const AppRun run = runApp({"first/app.js", "second.js", "-x"}, {resourcesVariable()}, "[fixture] done", folder);
  EXPECT_EQ(run.after("[fixture] getArgv "), "\"first/app.js\"");
  // An uppercase scheme still marks a URL, so it is the project and the local file after it is
  // not.
  const AppRun url = runApp({"HTTPS://caps.example/app.js", "first/app.js"}, {resourcesVariable()}, "[fixture] done", folder);
  EXPECT_EQ(url.after("[fixture] getArgv "), "\"HTTPS://caps.example/app.js\"");
}

TEST_F(AppBinary, AnArgumentCannotBecomeCode) {
  write("resources/launcher.js", kReportingLauncher);
  // Text that would close a JSON array and call console.log if it were pasted into script source.
  const std::string hostile = "x\"]);console.log(\"[fixture] injected\");//";
  write("project/app.js", "1");
  const AppRun run = runApp({(folder / "project" / "app.js").string(), hostile}, {resourcesVariable()}, "[fixture] done");
  ASSERT_TRUE(run.has("[fixture] done"));
  // The argument stays data: the injected line never prints, and argv's last element equals it
  // exactly.
  EXPECT_FALSE(run.has("[fixture] injected"));
  const auto argv = nlohmann::json::parse(run.after("[fixture] argv "), nullptr, false);
  ASSERT_TRUE(argv.is_array());
  EXPECT_EQ(argv.back(), hostile);
}

TEST_F(AppBinary, InitialScriptWinsAndGetsNoLaunchCall) {
  write("resources/launcher.js", kReportingLauncher);
  // initial.js prints the done line itself, since no launch call comes to print it.
  write("resources/initial.js", "console.log('[fixture] initial ran'); console.log('[fixture] done');");
  write("demo.js", "1");
  const AppRun run = runApp({"demo.js"}, {resourcesVariable()}, "[fixture] done", folder);
  EXPECT_TRUE(run.has("[VantrelApp] running initial.js (argv=\"demo.js\")"));
  EXPECT_TRUE(run.has("[fixture] initial ran"));
  EXPECT_EQ(run.indexOf("[VantrelApp] launch("), -1);
  EXPECT_EQ(run.indexOf("[fixture] argv"), -1);
}

TEST_F(AppBinary, NoLauncherSaysSoAndKeepsRunning) {
  const std::string line = "[VantrelApp] no Resources/initial.js or launcher.js found";
  // Waits for the message itself, since no launcher exists to print a done line.
  const AppRun run = runApp({}, {resourcesVariable()}, line);
  EXPECT_TRUE(run.has(line));
  EXPECT_EQ(run.status, 0);  // ended by the test, not by itself
}

// A project that cannot be opened ends the start at once with one line naming the path and the
// reason; no window waits.
TEST_F(AppBinary, AProjectThatCannotBeOpenedIsNamedWithTheReason) {
  write("resources/launcher.js", kReportingLauncher);
  write("project/app.js", "1");
  const std::string project = (folder / "project").string();
  struct Case {
    std::string argument;
    std::string line;
  };
  // A missing file, a folder, and a path that goes through a file; the last reason is the system's
  // own text for that error.
  const Case cases[] = {
      {project + "/missing.js", "vantrel: cannot open the project " + project + "/missing.js: no such file"},
      {project, "vantrel: cannot open the project " + project + ": is a folder, not a script file"},
      {project + "/app.js/x.js", "vantrel: cannot open the project " + project + "/app.js/x.js: Not a directory"},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    // Read until the application ends by itself.
    const AppRun run = runApp({c.argument}, {resourcesVariable()}, "<never>", {}, true);
    EXPECT_TRUE(run.has(c.line)) << c.argument;
    EXPECT_FALSE(run.has("[fixture] done")) << c.argument;
    EXPECT_EQ(run.status, 1) << c.argument;
    // Well under runApp's 20 s deadline, so the application ended by itself rather than being
    // stopped.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << c.argument;
  }
}

TEST_F(AppBinary, LocalAssetsComeFromTheProjectFolderOnly) {
  // fetchLocal gives a number where below 0 means refused; the launcher prints a comparison for
  // the project file and the raw result for the others.
  write("resources/launcher.js", R"JS(
function launch(argv) {
  console.log("[fixture] project " + (_creatorUtils.fetchLocal("data.txt") >= 0));
  console.log("[fixture] absolute " + _creatorUtils.fetchLocal(_creatorUtils.getArgv()));
  console.log("[fixture] parent " + _creatorUtils.fetchLocal("../outside.txt"));
  console.log("[fixture] done");
}
)JS");
  write("project/app.js", "1");
  write("project/data.txt", "data");
  write("outside.txt", "no");
  const AppRun run = runApp({(folder / "project" / "app.js").string()}, {resourcesVariable()}, "[fixture] done");
  EXPECT_EQ(run.after("[fixture] project "), "true");
  // Both the absolute path of the project script and a path climbing out of the project folder are
  // refused with -1.
  EXPECT_EQ(run.after("[fixture] absolute "), "-1");
  EXPECT_EQ(run.after("[fixture] parent "), "-1");
}

TEST_F(AppBinary, ScreenshotOfTheExampleProject) {
  const fs::path shot = folder / "example.png";
  const std::string line = "[VantrelApp] screenshot saved: " + shot.string();
  // Resources come from the source tree, and the two screenshot variables make the application
  // save its window as PNG and print the saved line.
  const AppRun run = runApp({std::string(VANTREL_SOURCE_RESOURCES) + "/examples/showcase/app.js"},
                         {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES, "VANTREL_SCREENSHOT=" + shot.string(),
                          "VANTREL_SCREENSHOT_SECONDS=2"},
                         line);
  ASSERT_TRUE(run.has(line));
  const platform::view::Image image = platform::view::readPng(shot.string());
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 960);
  EXPECT_EQ(image.height(), 640);
  // The pixel is checked only when the example reached its home screen; otherwise only the size
  // is.
  if (run.has("[example] home screen shown")) {
    // The example's home screen background (#eef1f8) fills the window's corner.
    const auto pixel = image.pixel(5, 5);
    // A tolerance of 3 per channel allows for small differences in rendering.
    EXPECT_NEAR(pixel.r, 0xee, 3);
    EXPECT_NEAR(pixel.b, 0xf8, 3);
  }
}

TEST_F(AppBinary, AnAppOfUiAloneNeverMapsGlMediaOrNetworkLibraries) {
  // Screens, text, an SVG image, buttons, a toast and a list: everything but 3D, 2D, media and
  // the network, shown until its frame is saved.
  write("project/app.js", R"JS(
var ui = _creatorUI;
function text(value) { return { type: "text", _text: value, _style: { fontSize: 18, color: "#1d2230" } }; }
ui.routerOpen({ type: "screen", _style: { backgroundColor: "#eef1f8", padding: 24 }, children: [
  { type: "image", _style: { width: 48, height: 48 },
    _src: { svg: '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8"><circle cx="4" cy="4" r="3"/></svg>' } },
  text("Only UI"),
  { type: "button", _style: { padding: 8 }, children: [text("Press")], _emitClick: function () {} },
  { type: "scrollable", _style: { height: 80 }, children: [text("a"), text("b"), text("c")] }
] }, function () {}, false);
ui.toast("shown", 1000);
console.log("[fixture] shown");
)JS");
  const fs::path shot = folder / "ui.png";
  const std::string line = "[VantrelApp] screenshot saved: " + shot.string();
  const AppRun run = runApp({(folder / "project" / "app.js").string()},
                            {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES, "VANTREL_SCREENSHOT=" + shot.string(),
                             "VANTREL_SCREENSHOT_SECONDS=1"},
                            line);
  ASSERT_TRUE(run.has("[fixture] shown"));
  ASSERT_TRUE(run.has(line));
  // libSDL2 being present shows the maps were captured from a live process; an empty maps would
  // pass every check below.
  ASSERT_NE(run.maps.find("libSDL2"), std::string::npos) << run.maps;
  // Mesa's driver and LLVM come only with a GL context; GL's dispatch libraries, Filament,
  // GStreamer and libsoup only with the first call that needs them.
  for (const char* library : {"_dri.so", "libLLVM", "libgallium", "libGLX_mesa", "libEGL_mesa", "libGL.so",
                              "libEGL.so", "libGLX.so", "libOpenGL.so", "libGLdispatch", "libfilament",
                              "libgstreamer", "libsoup"}) {
    // Each name is searched as a substring of the whole maps text.
    EXPECT_EQ(run.maps.find(library), std::string::npos) << library;
  }
}

TEST_F(AppBinary, TheExampleShowsItsFirstFrameBeforeItsGlStackAnd3DEngineStart) {
  const fs::path shot = folder / "first.png";
  const std::string line = "[VantrelApp] screenshot saved: " + shot.string();
  // With no delay the first saved frame is captured, and maps is read when its saved line arrives.
  const AppRun run = runApp({std::string(VANTREL_SOURCE_RESOURCES) + "/examples/showcase/app.js"},
                            {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES, "VANTREL_SCREENSHOT=" + shot.string(),
                             "VANTREL_SCREENSHOT_SECONDS=0"},
                            line);
  ASSERT_TRUE(run.has(line));
  const int shown = run.indexOf("[example] home screen shown");
  ASSERT_GE(shown, 0);
  EXPECT_LT(shown, run.indexOf(line));
  const int engine = run.indexOf("Vantrel: createEngine took");
  // An engine that never started also passes; one that did start must have done so after the
  // screenshot line.
  EXPECT_TRUE(engine < 0 || engine > run.indexOf(line)) << "the engine started before the first frame";
  for (const char* library : {"libfilament", "libGL.so", "_dri.so", "libLLVM"}) {
    EXPECT_EQ(run.maps.find(library), std::string::npos) << library;
  }
  const platform::view::Image image = platform::view::readPng(shot.string());
  ASSERT_FALSE(image.isNull());
  EXPECT_NEAR(image.pixel(5, 5).r, 0xee, 3);  // the home screen is on it
}

}  // namespace
