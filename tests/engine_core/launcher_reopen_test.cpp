// Returning to the launcher: quit and openLauncher rebuild the boot world from its texts as
// they are replayed (a launch call without the command line's arguments), the launch arguments
// count as spent from the moment the rebuild starts, restart runs what the current world ran,
// and the host hears the end of every swap.

#include "engine_test_world.h"

#include "bridges/creator_utils_handler.h"

#include <gmock/gmock.h>

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;

// The fixture exposes launcherReopened to scripts as host.reopened. It defines a global launch
// that reports its joined arguments and that flag, so each replay of the boot texts appears as one
// report.
class LauncherReopen : public EngineTestWorld {
 protected:
  void SetUp() override {
    EngineTestWorld::SetUp();
    engine->registerCallback("host.reopened", [this](JSContextRef, std::span<const JSValueRef>) {
      return NativeResult{nlohmann::json(engine->launcherReopened())};
    });
    engine->run("function launch(args) { test.report('launch ' + args.join(',') + ' ' + host.reopened()); }");
  }
};

TEST_F(LauncherReopen, QuitAndOpenLauncherReplayTheLaunchCallWithoutTheArguments) {
  // The third argument is the replay text used when the boot world is rebuilt. Unlike the first
  // run, it passes no project argument.
  engine->run("launch(['exe', 'project.js']);", {}, "launch(['exe']);");
  EXPECT_FALSE(engine->launcherReopened());
  eval(openProjectCall("test.report('project ' + host.reopened());"));
  pump();
  eval("_creatorUtils.quit();");
  pump();
  // The quit replays "launch(['exe'])", and host.reopened already answers true inside it, so the
  // arguments count as spent once the rebuild starts.
  EXPECT_TRUE(engine->launcherReopened());
  // openLauncher replays the same boot text, giving a second "launch exe true".
  engine->openLauncher("https://again.example/");
  eval(openProjectCall("test.report('another project ' + host.reopened());"));
  pump();
  EXPECT_THAT(takeReports(), ElementsAre("launch exe,project.js false", "project false", "launch exe true",
                                         "launch exe true", "another project true"));
}

// Traced: restarting the boot world repeats the original call with its arguments. Restarting the
// project repeats the project. After quit, restarting reruns the replay text.
TEST_F(LauncherReopen, RestartRunsWhatTheCurrentWorldRan) {
  engine->run("launch(['exe', 'project.js']);", {}, "launch(['exe']);");
  eval("_creatorUtils.restart();");  // the boot world restarts as it started
  pump();
  eval(openProjectCall("test.report('project');"));
  pump();
  eval("_creatorUtils.restart();");
  pump();
  EXPECT_FALSE(engine->launcherReopened()) << "a project's restart spends nothing";
  eval("_creatorUtils.quit();");
  pump();
  eval("_creatorUtils.restart();");
  pump();
  EXPECT_THAT(takeReports(), ElementsAre("launch exe,project.js false", "launch exe,project.js false", "project",
                                         "project", "launch exe true", "launch exe true"));
}

// The replay text throws, so the rebuild fails. The project context stays current and the flag is
// set back to false, even though the replay had already reported true.
TEST_F(LauncherReopen, AFailedReturnLeavesTheArgumentsUnspentAndTheProjectRunning) {
  engine->run("launch(['exe', 'project.js']);", {}, "launch(['exe']); throw new Error('no launcher');");
  eval(openProjectCall("var project = true;"));
  pump();
  const JSGlobalContextRef project = engine->currentContext();
  ::testing::internal::CaptureStdout();
  eval("_creatorUtils.quit();");
  pump();
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(engine->currentContext(), project);
  EXPECT_FALSE(engine->launcherReopened());
  EXPECT_THAT(output, ::testing::HasSubstr("world swap failed"));
  EXPECT_THAT(takeReports(), ElementsAre("launch exe,project.js false", "launch exe true"));
}

// The hook fires after each swap, including the failed second one, and before the rejection
// callback runs. Both times the current context at that moment is the project.
TEST_F(LauncherReopen, TheHostHearsTheEndOfEverySwapKeptOrFailed) {
  std::vector<JSGlobalContextRef> currentAtEnd;
  engine->setWorldSwapEndedHook([&] {
    reports.push_back("ended");
    currentAtEnd.push_back(engine->currentContext());
  });
  const JSGlobalContextRef boot = engine->currentContext();
  eval(openProjectCall("test.report('project');"));
  pump();
  const JSGlobalContextRef project = engine->currentContext();
  ASSERT_NE(project, boot);
  eval(openProjectCall("throw new Error('broken');", ", function (error) { test.report('rejected'); }"));
  pump();
  EXPECT_THAT(takeReports(), ElementsAre("project", "ended", "rejected", "ended"));
  EXPECT_THAT(currentAtEnd, ElementsAre(project, project));
  engine->setWorldSwapEndedHook(nullptr);
  eval("_creatorUtils.restart();");
  pump();
  // With the hook cleared, the restart reports only the project, with no "ended".
  EXPECT_THAT(takeReports(), ElementsAre("project"));
}

}  // namespace
}  // namespace vantrel::testing
