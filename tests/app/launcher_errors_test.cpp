// The launcher's error screen, in-process as the window hosts it: a project that fails to start
// shows the error's message and where in the project it happened; a URL that answers with a web
// page instead of a script says so; a redirect to where no project may come from is refused
// naming both URLs, and one that is allowed runs the project as the URL it ended at; a project
// argument the launcher does not open is named with the reason on its home screen.

#include "runtime/vantrel_engine.h"
#include "bridges/creator_utils_handler.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "engine_wiring.h"
#include "launcher.h"
#include "platform/main_loop.h"
#include "services/network/launch_rule.h"
#include "test_server.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"
#include "ui/nodes/node_text.h"
#include "ui/screen/ui_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace pv = platform::view;
using namespace std::chrono_literals;

class LauncherErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vantrel-launcher-errors-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    for (int i = 0; i < 5; ++i) platform::pumpMainLoop();
    std::error_code error;
    fs::remove_all(folder, error);
  }

  // Starts the launcher as the application does, with `target` as the launch argument.
  void launch(const std::string& target) {
    host = std::make_shared<vantrel::WindowContentHost>(container, engine.creatorUI().weak_from_this());
    ApplicationWiring wiring;
    wiring.arguments = {"/nowhere/vantrel", target};
    wiring.resourceFolder = VANTREL_SOURCE_RESOURCES;
    wireApplication(engine, wiring);
    vantrel::WindowContentHost::installHooks(host, engine.creatorUI());
    runLauncher(engine, wiring.arguments, VANTREL_SOURCE_RESOURCES);
  }

  // The texts of the screen on show, in node order.
  std::vector<std::string> screenTexts() {
    std::vector<std::string> texts;
    const auto& screen = engine.creatorUI().currentScreen();
    if (!screen) return texts;
    for (const auto& entry : screen->nodes) {
      if (auto* text = dynamic_cast<vantrel::NodeText*>(entry.second.get())) texts.push_back(text->textValue());
    }
    return texts;
  }
  bool showsText(const std::string& wanted) {
    for (const std::string& text : screenTexts()) {
      if (text == wanted) return true;
    }
    return false;
  }
  std::string allTexts() {
    std::string all;
    for (const std::string& text : screenTexts()) all += "[" + text + "] ";
    return all;
  }
  bool waitForText(const std::string& wanted) {
    return platform::pumpMainLoopUntil([&] { return showsText(wanted); }, 10000ms);
  }
  fs::path writeProject(const std::string& name, const std::string& code) {
    fs::create_directories(folder / "project");
    std::ofstream(folder / "project" / name) << code;
    return folder / "project" / name;
  }

  // A script expression's text in the current world.
  std::string evaluate(const std::string& expression) {
    return vantrel::toText(engine.currentContext(), vantrel::evaluateScript(engine.currentContext(), expression));
  }

  fs::path folder;
  vantrel::VantrelEngine engine;
  std::shared_ptr<pv::View> container = pv::View::make(pv::Rect(0, 0, 960, 640));
  std::shared_ptr<vantrel::WindowContentHost> host;
};

TEST_F(LauncherErrors, AProjectThatFailsShowsTheMessageAndWhereItFailed) {
  struct Case {
    std::string file;
    std::string code;
    std::string message;
    std::string location;
  };
  const std::vector<Case> cases = {
      {"syntax.js", "var a = 1;\nvar b = ;\n", "SyntaxError: Unexpected token ';'", "at syntax.js:2"},
      {"throws.js", "var a = 1;\n\nnull.x;\n", "TypeError: null is not an object (evaluating 'null.x')",
       "at throws.js:3:5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    launch(writeProject(c.file, c.code).string());
    EXPECT_TRUE(waitForText(c.message)) << allTexts();
    EXPECT_TRUE(showsText("The project failed to start")) << allTexts();
    EXPECT_TRUE(showsText(c.location)) << allTexts();
  }
}

TEST_F(LauncherErrors, AUrlAnsweringWithAWebPageSaysSo) {
  vantrel::testing::TestServer server;
  vantrel::testing::HttpReply page;
  page.body = "\n  <!DOCTYPE html>\n<html><body>Sign in</body></html>\n";
  page.headers = {{"Content-Type", "text/html"}};
  server.route("/app.js", page);
  const std::string url = server.url("/app.js");
  launch(url);
  EXPECT_TRUE(waitForText(url + " answered with a web page (HTML), not a script")) << allTexts();
  EXPECT_TRUE(showsText("Could not open the project")) << allTexts();
}

TEST_F(LauncherErrors, AScriptFromAUrlStillRuns) {
  vantrel::testing::TestServer server;
  vantrel::testing::HttpReply script;
  script.body = "_creatorUI.openScreen({type: 'screen', children: [{type: 'text', _text: 'served'}]});";
  server.route("/app.js", script);
  launch(server.url("/app.js"));
  EXPECT_TRUE(waitForText("served")) << allTexts();
}

TEST_F(LauncherErrors, AProjectArgumentItDoesNotOpenIsNamedOnTheHomeScreen) {
  const fs::path notes = writeProject("notes.txt", "console.log('[fixture] ran');");
  launch(notes.string());
  const std::string expected = "Not opened: " + notes.string() +
                               ": not a .js script (the launcher opens script files ending \".js\" and project URLs)";
  EXPECT_TRUE(waitForText(expected)) << allTexts();
  EXPECT_TRUE(showsText("Open the example project")) << allTexts();
}

TEST_F(LauncherErrors, ARedirectWhereNoProjectMayComeFromIsRefusedNamingBothUrls) {
  vantrel::testing::TestServer first;
  vantrel::testing::TestServer second;
  vantrel::testing::HttpReply script;
  script.body = "_creatorUI.openScreen({type: 'screen', children: [{type: 'text', _text: 'ran'}]});";
  second.route("/app.js", script);
  vantrel::testing::HttpReply moved;
  moved.status = 302;
  moved.headers = {{"Location", "http://user:secret@127.0.0.1:" + std::to_string(second.port()) + "/app.js"}};
  first.route("/app.js", moved);
  const std::string url = first.url("/app.js");
  launch(url);
  EXPECT_TRUE(waitForText(url + ": redirect from " + url + " to http://user@127.0.0.1:" + std::to_string(second.port()) +
                          "/app.js refused: a URL with a user name or password (" + vantrel::kLaunchRule + ")"))
      << allTexts();
  EXPECT_TRUE(showsText("Could not open the project")) << allTexts();
  EXPECT_TRUE(second.requests().empty());
}

// The project's launch URL and store scope are those of the URL its code came from.
TEST_F(LauncherErrors, AProjectReachedThroughARedirectRunsAsItsFinalUrl) {
  vantrel::testing::TestServer first;
  vantrel::testing::TestServer second;
  vantrel::testing::HttpReply script;
  script.body = "_creatorUI.openScreen({type: 'screen', children: [{type: 'text', _text: 'ran'}]});";
  second.route("/app.js", script);
  vantrel::testing::HttpReply moved;
  moved.status = 307;
  moved.headers = {{"Location", second.url("/app.js")}};
  first.route("/app.js", moved);
  launch(first.url("/app.js"));
  ASSERT_TRUE(waitForText("ran")) << allTexts();
  EXPECT_EQ(evaluate("_creatorUtils.getLaunchUrl()"), second.url("/app.js"));
  const auto selection = engine.creatorUtilsHandler().localStorage().selection(engine.currentContext());
  ASSERT_TRUE(selection.has_value());
  EXPECT_EQ(selection->scope.origin(), "http://127.0.0.1:" + std::to_string(second.port()));
}

}  // namespace
