// run, restart and quit: the work happens on the next main-loop turn, with the calling world.

#include "utils_world.h"

namespace vantrel::testing {
namespace {

// Checks that _creatorUtils.run, restart and quit queue their work instead of acting during the
// call. The handler callbacks (openProject, onRestart, onQuit) see nothing until the test pumps
// the main loop, and then they receive the context of the world that made the call. The fixture
// runs a boot script first, so each test starts in a boot world that a project can replace and
// quit can return to. Further tests cover how identity and launch-URL arguments become
// LaunchUrlChange kinds, how unusable code ids reject after the call returns, and that work queued
// by an engine that is gone does nothing.
class ProjectEntries : public UtilsWorld {
 protected:
  void SetUp() override {
    UtilsWorld::SetUp();
    engine->run("var boot = true;");
  }
};

TEST_F(ProjectEntries, RunRestartAndQuitActOnTheNextTurnWithTheCallingWorld) {
  struct Seen {
    std::string what;
    JSContextRef caller;
  };
  std::vector<Seen> seen;
  CreatorUtilsHandler& handler = utils();
  handler.openProject = [&](const std::string& code, std::optional<std::string> identity, LaunchUrlChange url,
                            JSContextRef caller, const ProtectedValue&, const std::string&) {
    // The kind is printed as its integer. The expected strings hold 0 for a set URL and 2 for
    // restart(null).
    seen.push_back({"open " + code + " " + identity.value_or("-") + " " + std::to_string(static_cast<int>(url.kind)) + url.url,
                    caller});
  };
  handler.onRestart = [&](LaunchUrlChange url, JSContextRef caller) {
    seen.push_back({"restart " + std::to_string(static_cast<int>(url.kind)) + url.url, caller});
  };
  handler.onQuit = [&](JSContextRef caller) { seen.push_back({"quit", caller}); };

  const int64_t code = store("var p = 1;");
  eval("_creatorUtils.run(" + std::to_string(code) + ", function () {}, 'launcher', 'https://x/');"
       "_creatorUtils.restart(null); _creatorUtils.quit(); test.report('returned');");
  EXPECT_TRUE(seen.empty());  // nothing during the call
  EXPECT_EQ(takeReports(), std::vector<std::string>{"returned"});
  pump();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].what, "open var p = 1; launcher 0https://x/");
  EXPECT_EQ(seen[1].what, "restart 2");
  EXPECT_EQ(seen[2].what, "quit");
  // Each callback's context belongs to the calling boot world.
  for (const Seen& s : seen) EXPECT_EQ(JSContextGetGlobalContext(s.caller), world());
}

TEST_F(ProjectEntries, IdentityAndLaunchUrlConvertByTheirKinds) {
  std::vector<std::string> seen;
  utils().openProject = [&](const std::string&, std::optional<std::string> identity, LaunchUrlChange url, JSContextRef,
                            const ProtectedValue&, const std::string&) {
    seen.push_back(identity.value_or("none") + "/" + (url.kind == LaunchUrlChange::Kind::set ? "set " + url.url
                                                      : url.kind == LaunchUrlChange::Kind::clear ? std::string("clear")
                                                                                                   : std::string("keep")));
  };
  const std::string id = std::to_string(store("0"));
  // Only a string identity is kept, so 7 becomes none. A string URL sets, null clears, and
  // undefined, a number or a missing argument keep the current URL.
  eval("_creatorUtils.run(" + id + ", null, 'me', 'u');"
       "_creatorUtils.run(" + id + ", null, 7, null);"
       "_creatorUtils.run(" + id + ", null, undefined, undefined);"
       "_creatorUtils.run(" + id + ", null, null, 5);"
       "_creatorUtils.run(" + id + ");");
  pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"me/set u", "none/clear", "none/keep", "none/keep", "none/keep"}));
}

TEST_F(ProjectEntries, RunWithoutUsableCodeRejectsAfterTheCallReturnsAndNamesTheCause) {
  const JSGlobalContextRef boot = world();
  const int64_t invalid = store("var x = '\xff\xfe';");
  const int64_t disposed = store("var y = 1;");
  // Removing the buffer right after storing it leaves a stale id.
  Buffers::remove(disposed);
  const std::string reject = ", function (e) { test.report((e instanceof Error) + ' ' + e.message); }";
  std::string printed = printedBy([&] {
    eval("_creatorUtils.run(" + std::to_string(invalid) + reject + ");"
         "_creatorUtils.run(" + std::to_string(disposed) + reject + ");"
         "_creatorUtils.run(NaN" + reject + ");"
         "_creatorUtils.run(2.5" + reject + ");"
         "test.report('returned');");
    EXPECT_EQ(takeReports(), std::vector<std::string>{"returned"});
    pump();
  });
  const std::string n = std::to_string(invalid);
  const std::string d = std::to_string(disposed);
  // NaN and 2.5 are both read as id -1. Each failure is logged to stdout and also rejected with an
  // Error; for the UTF-8 case the message differs from the log line.
  EXPECT_EQ(printed, "[Buffers] run: id " + n + " is not valid UTF-8\n[Buffers] run: stale id " + d +
                         "\n[Buffers] run: stale id -1\n[Buffers] run: stale id -1\n");
  EXPECT_EQ(takeReports(), (std::vector<std::string>{"true code in buffer " + n + " is not valid UTF-8",
                                                     "true stale id " + d, "true stale id -1", "true stale id -1"}));
  // No failed run replaced the boot world.
  EXPECT_EQ(world(), boot);
}

TEST_F(ProjectEntries, RunOpensTheProjectThroughTheEngine) {
  eval(openProjectCall("var project = 'opened';"));
  // The project's world appears only after the pump.
  EXPECT_EQ(text("typeof project"), "undefined");
  pump();
  EXPECT_EQ(text("project"), "opened");
  eval("_creatorUtils.quit();");
  pump();
  // quit drops the project's world and evaluation returns to the boot world.
  EXPECT_EQ(text("typeof project + ' ' + boot"), "undefined true");
}

TEST_F(ProjectEntries, EntriesQueuedByAGoneHandlerDoNothing) {
  bool opened = false;
  utils().openProject = [&](const std::string&, std::optional<std::string>, LaunchUrlChange, JSContextRef,
                            const ProtectedValue&, const std::string&) { opened = true; };
  eval("_creatorUtils.run(" + std::to_string(store("1")) + "); _creatorUtils.quit(); _creatorUtils.restart();");
  // Destroying the engine before the pump leaves the queued run, quit and restart with no handler,
  // and they must do nothing.
  engine.reset();
  pump();
  EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace vantrel::testing
