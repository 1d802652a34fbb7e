// Construction, globals, native functions, world swaps, trust and identities, entry points.

#include "engine_test_world.h"

#include "bridges/creator_utils_handler.h"
#include "bridges/rezazad2o_handler.h"
#include "bridges/rovivur_callbacks.h"
#include "engine/retained_world.h"
#include "engine/script_world.h"
#include "engine/timer_manager.h"
#include "ui/native_views.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <thread>

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using EngineWorlds = EngineTestWorld;

// The parts must be constructed in exactly this order, and every script global must be present in
// the boot world.
TEST_F(EngineWorlds, BuildsEveryPartInOrderAndInstallsTheGlobals) {
  EXPECT_THAT(engine->constructionOrder(),
              ElementsAre("scriptContext", "CreatorCanvasHandler", "NativeViews", "AnimationManager", "TimerManager",
                          "CreatorUIStore", "MediaPlayerManager", "GraphicsDevice", "RovivurUZIveruvu",
                          "Rezazad2OHandler", "CreatorUIHandler", "CreatorUtilsHandler"));
  // Reports the type of each global and then the host values; everything runs in the first world
  // the engine builds.
  engine->run(R"JS(
    ["_creator", "_rezazad2o", "_creatorUI", "_creatorUtils", "_creatorCanvas", "console"].forEach(function (name) {
      test.report(name + " " + typeof globalThis[name]);
    });
    ["setTimeout", "setInterval", "setLoop", "clearTimeout", "clearInterval", "clearLoop"].forEach(function (name) {
      test.report(name + " " + typeof globalThis[name]);
    });
    test.report(_creatorUtils.platform + " " + _creatorUtils.language + " " + _creator.backend + " " +
                _rezazad2o.backend + " " + _creator.physicsHasSupport());
  )JS");
  // The last line joins platform, language, both backends and physics support, as the script
  // concatenated them.
  EXPECT_THAT(takeReports(),
              ElementsAre("_creator object", "_rezazad2o object", "_creatorUI object", "_creatorUtils object",
                          "_creatorCanvas object", "console object", "setTimeout function", "setInterval function",
                          "setLoop function", "clearTimeout function", "clearInterval function", "clearLoop function",
                          "linux en opengl opengl true"));
}

TEST_F(EngineWorlds, ConstructionStartsTheDisplayLinkWithoutNeedingADisplay) {
  // DISPLAY is saved so it can be restored afterwards; unsetting it shows the display link starts
  // even when there is no display.
  const char* saved = std::getenv("DISPLAY");
  const std::optional<std::string> display = saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;
  unsetenv("DISPLAY");
  {
    // A second engine with default options keeps its real display link, which the fixture stops on
    // its own engine. The scope destroys it before DISPLAY is restored.
    VantrelEngine fresh;
    EXPECT_TRUE(fresh.animationManager().hasDisplayLink());
    EXPECT_FALSE(fresh.animationManager().useCustomUpdater());
    EXPECT_FALSE(fresh.device().hasDisplay());
    // The fresh engine has none of the fixture's callbacks, so it gets its own test.report that
    // writes into the fixture's reports.
    fresh.registerCallback("test.report", [this](JSContextRef context, std::span<const JSValueRef> arguments) {
      reports.push_back(toText(context, arguments[0]));
      return NativeResult{};
    });
    fresh.run("test.report(typeof _creator.physicsHasSupport);");
  }
  // DISPLAY is put back only if it was set before.
  if (display) setenv("DISPLAY", display->c_str(), 1);
  EXPECT_THAT(takeReports(), ElementsAre("function"));
}

TEST_F(EngineWorlds, NativeFunctionsReachEveryLaterWorld) {
  // Registered before any project world exists; the checks below show it is present in every world
  // built afterwards.
  engine->registerCallback("host.before", [](JSContextRef, std::span<const JSValueRef>) {
    return NativeResult{nlohmann::json("before")};
  });
  engine->run("test.report(typeof host.before);");
  // The project world is built from queued main-loop work, so its report appears only after the
  // pump.
  eval(openProjectCall("test.report('project ' + host.before());"));
  pump();
  // A dotted path creates the objects a and a.b on the way; a function returning an empty
  // NativeResult reads as null in the script.
  engine->registerCallback("a.b.c", [](JSContextRef, std::span<const JSValueRef>) { return NativeResult{}; });
  eval(R"JS(
    test.report(typeof a + " " + typeof a.b + " " + typeof a.b.c + " " + a.b.c());
    _creatorUtils.restart();
  )JS");
  // The restart rebuilds the project world, whose code runs again and reports "project before" a
  // second time.
  pump();
  // After the restart the earlier and the later registrations, and the script globals, are all
  // present.
  eval("test.report(typeof host.before + ' ' + typeof a.b.c + ' ' + typeof _creatorUtils.run);");
  EXPECT_THAT(takeReports(), ElementsAre("function", "project before", "object object function null", "project before",
                                         "function function function"));
}

TEST_F(EngineWorlds, RegistrationPathWithoutANameInstallsNothing) {
  ::testing::internal::CaptureStdout();
  // Neither name has a non-empty segment, so each call prints a line and installs nothing.
  engine->registerCallback("", [](JSContextRef, std::span<const JSValueRef>) { return NativeResult{}; });
  engine->registerCallback("...", [](JSContextRef, std::span<const JSValueRef>) { return NativeResult{}; });
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(output, HasSubstr("Vantrel: registerCallback(\"\") names no function; nothing installed\n"));
  EXPECT_THAT(output, HasSubstr("Vantrel: registerCallback(\"...\") names no function; nothing installed\n"));
  // No global named '' or '.' was created by either call.
  engine->run("test.report(Object.keys(globalThis).filter(function (k) { return k === '' || k === '.'; }).length);");
  EXPECT_THAT(takeReports(), ElementsAre("0"));
}

TEST_F(EngineWorlds, SuccessfulSwapReleasesTheOldWorldAndKeepsTheNew) {
  // The boot world registers one item of each kind: interval, loop, animation, app event, keyboard
  // event and update.
  engine->run(R"JS(
    setInterval(function () { test.report("old interval"); }, 1);
    setLoop(function () { test.report("old loop"); });
    _creatorUtils.animate(function () { test.report("old animation"); }, 100000);
    _creatorUtils.registerAppEvent(function (name) { test.report("old event " + name); });
    _creatorUtils.registerKeyboardEvent(function () {});
    _rezazad2o.onUpdate(function () { test.report("old update"); });
  )JS");
  // Kept only to compare against, to show the swap did replace the current world.
  const JSGlobalContextRef boot = engine->currentContext();
  eval(openProjectCall(R"JS(
    setInterval(function () {}, 100000);
    setLoop(function () { test.report("new loop"); });
    _creatorUtils.registerAppEvent(function (name, data) { test.report("new event " + name + " " + data); });
    _rezazad2o.onUpdate(function () { test.report("new update"); });
  )JS"));
  pump();
  EXPECT_NE(engine->currentContext(), boot);
  // Only the new world's items remain: its one interval, its one loop, no animation, its app event
  // and no keyboard callback.
  EXPECT_EQ(engine->timerManager().timerCount(), 1u);
  EXPECT_EQ(engine->animationManager().loopCount(), 1u);
  EXPECT_EQ(engine->animationManager().animationCount(), 0u);
  EXPECT_EQ(engine->creatorUtilsHandler().appEvents().callbackCount(), 1u);
  EXPECT_EQ(engine->creatorUtilsHandler().keyboardEvents().callbackCount(), 0u);
  takeReports();
  // The tick runs loops, runUpdates runs update callbacks and emitUrl delivers an app event,
  // pumped in 3 ms steps. Only the new world's callbacks may report.
  tick(0.016);
  engine->rezazad2oHandler().runUpdates(0.016);
  engine->emitUrl("vantrel://x");
  for (int i = 0; i < 5; ++i) platform::pumpMainLoop(std::chrono::milliseconds(3));
  EXPECT_THAT(takeReports(), ElementsAre("new loop", "new update", "new event url vantrel://x"));
  // emitUrl also stores the URL as the launch URL.
  EXPECT_EQ(engine->creatorUtilsHandler().appEvents().launchUrl(), "vantrel://x");
}

TEST_F(EngineWorlds, FailedSwapKeepsTheOldWorldTickingAndRejects) {
  // An identity and a launch URL are set first, so the test can show the failed swap leaves both
  // as they were.
  engine->setBootProjectUuid("boot");
  engine->setLaunchUrl("https://first.example/");
  engine->run(R"JS(
    var ticks = 0;
    setInterval(function () { ticks++; }, 1);
    function report() { test.report("ticks " + (ticks > 0)); }
  )JS");
  const JSGlobalContextRef boot = engine->currentContext();
  // The extra run() arguments are a reject callback, the project identity and a launch URL; the
  // project code throws after starting an interval.
  eval(openProjectCall("setInterval(function () {}, 1); throw new Error('boom');",
                              ", function (error) { test.report('rejected ' + (error instanceof Error) + ' ' + "
                              "error.message); }, 'project', 'https://second.example/'"));
  pump();
  // The failed start leaves the boot world current, with its identity, trust and launch URL.
  EXPECT_EQ(engine->currentContext(), boot);
  EXPECT_EQ(engine->currentProjectUuid(), "boot");
  EXPECT_TRUE(engine->currentWorldTrusted());
  EXPECT_EQ(engine->creatorUtilsHandler().appEvents().launchUrl(), "https://first.example/");
  EXPECT_EQ(engine->timerManager().timerCount(), 1u);  // the failed world's interval is gone
  // The predicate is never true, so the loop runs the full 20 ms, long enough for the boot world's
  // 1 ms interval to fire.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(20));
  eval("report();");
  // The rejection arrives first; its message carries the "Error: " prefix, as the expected text
  // shows.
  EXPECT_THAT(takeReports(), ElementsAre("rejected true Error: boom", "ticks true"));
}

// The callbacks the bridges keep one per process are the kept world's again once a start fails:
// the 3D layer's entries and the 2D pointer reach the boot world's functions, not nothing.
TEST_F(EngineWorlds, FailedSwapGivesTheOldWorldItsBridgeCallbacksBack) {
  // The same callbacks are installed in both worlds, each tagged with that world's `who`.
  const std::string callbacks = R"JS(
    _creator.setEarlyUpdate(function (dt) { test.report(who + ' early ' + dt); });
    _creator.setLateUpdate(function (dt) { test.report(who + ' late ' + dt); });
    _creator.setOnAnimationComplete(function (e, a) { test.report(who + ' done ' + e + ' ' + a); return false; });
    _creator.setOnPhysicsEvent(function (a, b, k) { test.report(who + ' contact ' + a + ' ' + b + ' ' + k); });
    _rezazad2o.setOnPointer(function (phase) { test.report(who + ' pointer ' + phase); });
  )JS";
  engine->run("var who = 'boot';" + callbacks);
  // The project world replaces every callback before it throws; the empty reject function takes
  // the rejection, so nothing is printed.
  eval(openProjectCall("var who = 'project';" + callbacks + "throw new Error('boom');", ", function () {}"));
  pump();
  // Each entry point is called directly; animationCompleteEntry passes on the false returned by
  // the boot world's callback.
  earlyUpdateEntry(0.5f);
  lateUpdateEntry(0.25f);
  EXPECT_FALSE(animationCompleteEntry(3, 1));
  physicsEventEntry(1, 2, 0);
  engine->rezazad2oHandler().pointer(2, 5, 6);
  EXPECT_THAT(takeReports(), ElementsAre("boot early 0.5", "boot late 0.25", "boot done 3 1", "boot contact 1 2 0",
                                         "boot pointer 2"));
}

TEST_F(EngineWorlds, FailedSwapWithoutRejectPrintsTheReason) {
  engine->run("var kept = 'yes';");
  ::testing::internal::CaptureStdout();
  // No reject callback is passed, so the failure is printed to stdout.
  eval(openProjectCall("undefinedFunction();"));
  pump();
  const std::string output = ::testing::internal::GetCapturedStdout();
  // The reason, then where it was raised (the code came without a source name).
  EXPECT_EQ(output,
            "Vantrel: world swap failed — keeping the current world: ReferenceError: Can't find variable: "
            "undefinedFunction\n    at line 1\n");
  // The boot world's variable is still readable, so that world stayed current.
  eval("test.report(kept);");
  EXPECT_THAT(takeReports(), ElementsAre("yes"));
}

TEST_F(EngineWorlds, ExceptionsOfCallbacksDuringTheSwapAreCaptured) {
  // Calls its function argument from native code; an exception thrown there does not stop the
  // evaluation of the script.
  engine->registerCallback("test.callBack", [](JSContextRef context, std::span<const JSValueRef> arguments) {
    if (!arguments.empty()) callValue(context, arguments[0], {});
    return NativeResult{};
  });
  const JSGlobalContextRef boot = engine->currentContext();
  ::testing::internal::CaptureStdout();
  engine->run("var booted = true;");
  // Both thrown exceptions are captured, and the last one becomes the reason the swap fails,
  // although the script ran to its end.
  eval(openProjectCall("test.callBack(function () { throw new Error('first'); });"
                              "test.callBack(function () { throw new Error('last'); });"
                              "test.report('evaluation went on');"));
  pump();
  const std::string output = ::testing::internal::GetCapturedStdout();
  // Only the final exception is named; the first is not printed.
  EXPECT_EQ(output, "Vantrel: world swap failed — keeping the current world: Error: last\n    at line 1\n");
  EXPECT_EQ(engine->currentContext(), boot);
  EXPECT_THAT(takeReports(), ElementsAre("evaluation went on"));
}

TEST_F(EngineWorlds, TrustAndIdentityFollowTheOpeningWorld) {
  // Only 'trusted-launcher' is listed as a trusted launcher; the boot world starts trusted with
  // identity "boot".
  engine->setTrustedLaunchers({"trusted-launcher"});
  engine->setBootProjectUuid("boot");
  // The helper passes the code buffer id to run() and the identity as its third argument.
  engine->run("function open(code, id) { _creatorUtils.run(code, undefined, id); }");
  EXPECT_TRUE(engine->currentWorldTrusted());
  EXPECT_EQ(engine->currentProjectUuid(), "boot");

  // From the trusted boot world: the identity is kept; trust only for a trusted launcher.
  const std::string untrustedProject = "function open(code, id) { _creatorUtils.run(code, undefined, id); }";
  // From the trusted boot world the identity 'project' is kept, but it names no trusted launcher,
  // so the new world is untrusted.
  eval("open(" + std::to_string(codeBuffer(untrustedProject)) + ", 'project');");
  pump();
  EXPECT_EQ(engine->currentProjectUuid(), "project");
  EXPECT_FALSE(engine->currentWorldTrusted());

  // Restart keeps the identity and the missing trust.
  eval("_creatorUtils.restart();");
  pump();
  EXPECT_EQ(engine->currentProjectUuid(), "project");
  EXPECT_FALSE(engine->currentWorldTrusted());

  // From an untrusted world: no identity passes, even a trusted one.
  eval("open(" + std::to_string(codeBuffer(untrustedProject)) + ", 'trusted-launcher');");
  pump();
  EXPECT_EQ(engine->currentProjectUuid(), std::nullopt);
  EXPECT_FALSE(engine->currentWorldTrusted());

  // Quit returns to the boot world, trusted, with the boot identity; from there a trusted
  // launcher's world is trusted.
  eval("_creatorUtils.quit();");
  pump();
  EXPECT_EQ(engine->currentProjectUuid(), "boot");
  EXPECT_TRUE(engine->currentWorldTrusted());
  // An empty code buffer still opens a world, here from the trusted boot world with the launcher
  // identity.
  eval("open(" + std::to_string(codeBuffer("")) + ", 'trusted-launcher');");
  pump();
  EXPECT_EQ(engine->currentProjectUuid(), "trusted-launcher");
  EXPECT_TRUE(engine->currentWorldTrusted());
}

TEST_F(EngineWorlds, EntryPointsFromAWorldNoLongerCurrentAreIgnored) {
  engine->run("var stale = _creatorUtils;");
  // Holds the boot context alive after the swap, so it can be named below as the origin of each
  // request.
  const RetainedWorld boot(engine->currentContext());
  eval(openProjectCall("test.report('project');"));
  pump();
  const JSGlobalContextRef project = engine->currentContext();
  ASSERT_NE(project, boot.get());
  // Each call names the boot world as its origin; since that world is no longer current, all are
  // ignored and nothing reports.
  engine->openProject("test.report('reopened');", std::nullopt, LaunchUrlChange::keep(), boot.get(), {});
  engine->onRestart(LaunchUrlChange::keep(), boot.get());
  engine->onQuit(boot.get());
  pump();
  EXPECT_EQ(engine->currentContext(), project);
  EXPECT_THAT(takeReports(), ElementsAre("project"));
}

TEST_F(EngineWorlds, QuitAndOpenLauncherRebuildTheBootWorldFromAllItsTexts) {
  // No boot text has run yet, so there is nothing to rebuild and the launch URL stays unset.
  engine->openLauncher("ignored");  // before any run: nothing
  EXPECT_EQ(engine->creatorUtilsHandler().appEvents().launchUrl(), std::nullopt);

  // Both run texts are kept; each rebuild of the boot world replays them, so "launch 2" appears
  // again after every rebuild.
  engine->run("function launch(args) { test.report('launch ' + args.length + ' ' + _creatorUtils.getLaunchUrl()); }");
  engine->run("launch(['a', 'b']);");
  engine->setLaunchUrl("https://project.example/");
  eval(openProjectCall("test.report('project ' + _creatorUtils.getLaunchUrl());"));
  pump();
  eval("_creatorUtils.quit();");
  pump();
  engine->openLauncher("https://again.example/");
  engine->openLauncher(std::nullopt);
  // After quit the boot world sees no launch URL; openLauncher with a URL passes it in, and with
  // nullopt it leaves the URL undefined.
  EXPECT_THAT(takeReports(), ElementsAre("launch 2 undefined", "project https://project.example/", "launch 2 undefined",
                                         "launch 2 https://again.example/", "launch 2 undefined"));
}

TEST_F(EngineWorlds, RestartAppliesItsLaunchUrlChange) {
  struct Case {
    const char* argument;
    std::optional<std::string> expected;
  };
  // No argument or undefined keeps the launch URL, null clears it, and a string replaces it.
  const Case cases[] = {
      {"", "https://kept.example/"},
      {"undefined", "https://kept.example/"},
      {"null", std::nullopt},
      {"'https://new.example/'", "https://new.example/"},
  };
  engine->run("var booted = true;");
  for (const Case& c : cases) {
    // Reset before each case, so every restart starts from the same URL.
    engine->setLaunchUrl("https://kept.example/");
    eval(std::string("_creatorUtils.restart(") + c.argument + ");");
    pump();
    EXPECT_EQ(engine->creatorUtilsHandler().appEvents().launchUrl(), c.expected) << c.argument;
  }
}

TEST_F(EngineWorlds, RunWithAStaleOrInvalidCodeBufferOpensNothing) {
  const JSGlobalContextRef boot = engine->currentContext();
  // These two bytes are not valid UTF-8 text.
  const std::string invalid = "\xff\xfe";
  const int64_t invalidId = codeBuffer(invalid);
  ::testing::internal::CaptureStdout();
  engine->run("_creatorUtils.run(" + std::to_string(invalidId) + ", function () { test.report('rejected'); });");
  // NaN and 1e300 are reported as stale id -1 and -3 as stale id -3, as the expected output shows.
  eval("_creatorUtils.run(NaN); _creatorUtils.run(-3); _creatorUtils.run(1e300);");
  pump();
  const std::string output = ::testing::internal::GetCapturedStdout();
  // Bytes that are not text name their real cause; unusable ids read as stale.
  EXPECT_EQ(output, "[Buffers] run: id " + std::to_string(invalidId) +
                        " is not valid UTF-8\n[Buffers] run: stale id -1\n[Buffers] run: stale id -3\n"
                        "[Buffers] run: stale id -1\n");
  EXPECT_EQ(engine->currentContext(), boot);
  // Only the first run passed a reject callback, and the invalid buffer made it run.
  EXPECT_EQ(takeReports(), std::vector<std::string>{"rejected"});
}

TEST_F(EngineWorlds, WorldFunctionsOutlivingTheEngineDoNothing) {
  // Keeps a function whose body uses engine globals, to be called once the engine is gone.
  engine->run("function later() { return [typeof setTimeout(function () {}, 1), typeof _creatorUtils.platform]; }");
  const RetainedWorld world(engine->currentContext());
  // The engine is destroyed while RetainedWorld keeps its world alive.
  engine.reset();
  JSValueRef result = evaluateScript(world.get(), "later().join(' ')");
  // With the engine gone, setTimeout returns undefined and the platform property reads as
  // undefined.
  EXPECT_EQ(toText(world.get(), result), "undefined undefined");
  clearExceptionHandler(world.get());
}

}  // namespace
}  // namespace vantrel::testing

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;

// An empty service, just an instance for the camera factory to return.
class RecordingService : public ServiceInstance {};

TEST_F(EngineWorlds, HostSettingsReachTheScriptAndTheirOwners) {
  engine->setLanguage("pt");
  engine->registerService("camera", [](const std::optional<nlohmann::json>&, ServiceChannel) {
    return std::make_shared<RecordingService>();
  });
  // Registers the factory under "ar"; its presence is checked below through controllerFactory.
  engine->registerARController("ar", makeUnsupportedARController);
  // Serves one byte for "a.txt" and nothing for any other name.
  engine->setFetchLocal([](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    if (name != "a.txt") return std::nullopt;
    return std::vector<uint8_t>{'a'};
  });
  const std::string code = "test.report('from buffer');";
  // putBuffer stores the bytes under an id that Buffers::get reads back unchanged and run()
  // accepts.
  const int64_t id = engine->putBuffer(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(code.data()), code.size()));
  EXPECT_EQ(Buffers::get(id), std::vector<uint8_t>(code.begin(), code.end()));
  engine->run("test.report(_creatorUtils.language + ' ' + _creatorUtils.isServiceSupported('camera') + ' ' + "
              "_creatorUtils.isServiceSupported('other'));");
  eval("_creatorUtils.run(" + std::to_string(id) + ");");
  pump();
  EXPECT_THAT(takeReports(), ElementsAre("pt true false", "from buffer"));
  // Only the "ar" factory is registered under that key.
  EXPECT_EQ(engine->rovivurUZIveruvu().controllerFactory.count("ar"), 1u);
  ASSERT_TRUE(engine->creatorUtilsHandler().onFetchLocal);
  EXPECT_EQ(engine->creatorUtilsHandler().onFetchLocal("a.txt"), std::vector<uint8_t>{'a'});
}

// Code run from a buffer is evaluated under the buffer's source (here the local name asked for),
// so a failure names the file: in the rejection's sourceURL, line and column, and in the line
// printed when nobody takes the rejection.
TEST_F(EngineWorlds, ProjectCodeIsEvaluatedUnderItsSourceName) {
  engine->setFetchLocal([](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    std::string code;
    if (name == "broken.js") code = "var fine = 1;\n\n  missing();\n";
    if (code.empty()) return std::nullopt;
    return std::vector<uint8_t>(code.begin(), code.end());
  });
  engine->run("var kept = true;");
  // fetchLocal gives the buffer id that run() evaluates under the name asked for; the reject
  // callback reports the message with sourceURL, line and column.
  eval(R"JS(_creatorUtils.run(_creatorUtils.fetchLocal("broken.js"), function (error) {
    test.report(error.message + " @ " + error.sourceURL + ":" + error.line + ":" + error.column);
  });)JS");
  pump();
  EXPECT_THAT(takeReports(), ElementsAre("ReferenceError: Can't find variable: missing @ broken.js:3:10"));

  ::testing::internal::CaptureStdout();
  // Without a reject callback the same failure is printed, with the location given as
  // file:line:column.
  eval("_creatorUtils.run(_creatorUtils.fetchLocal('broken.js'));");
  pump();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Vantrel: world swap failed — keeping the current world: ReferenceError: Can't find variable: missing\n"
            "    at broken.js:3:10\n");
}

TEST_F(EngineWorlds, RunFromAnotherThreadIsCarriedToTheMainThread) {
  // A run from another thread only queues the work; nothing reports until the main loop runs.
  std::thread other([this] { engine->run("test.report('carried');"); });
  other.join();
  EXPECT_TRUE(reports.empty());
  pump();
  EXPECT_THAT(takeReports(), ElementsAre("carried"));
}

TEST_F(EngineWorlds, AppEventsKeepOneCallbackPerWorldAndEmitUrlSetsTheLaunchUrl) {
  // The second registration replaces the first, so only it receives the event.
  engine->run(R"JS(
    _creatorUtils.registerAppEvent(function (name) { test.report('first ' + name); });
    _creatorUtils.registerAppEvent(function (name, data) { test.report('second ' + name + ' ' + data); });
  )JS");
  engine->emitUrl("https://u.example/");
  pump();
  EXPECT_THAT(takeReports(), ElementsAre("second url https://u.example/"));
  // Reads back the stored launch URL together with the other app state values.
  eval("test.report(_creatorUtils.getLaunchUrl() + ' ' + _creatorUtils.appState() + ' ' + _creatorUtils.isOnline() + "
       "' ' + _creatorUtils.keyboardHeight());");
  EXPECT_THAT(takeReports(), ElementsAre("https://u.example/ active true 0"));
}

}  // namespace
}  // namespace vantrel::testing
