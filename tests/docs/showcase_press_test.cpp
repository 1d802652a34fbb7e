// The example project the application ships (resources/examples/showcase/app.js), run as it
// stands with a _creatorUI that counts the presses reaching its 3D view: a drag on the home
// screen's clear band turns the cube, and one on the second screen, which covers the cube, does
// not: presses pass through a screen to the views beneath unless the screen is interactive.

#include "guide_runs.h"
#include "runner_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// In front of the example: a _creatorUI that counts the presses the 3D view passes to the
// example's touch-start function and keeps the screens the router is given. The example's code
// follows inside a function whose parameter `_creatorUI` is this one.
constexpr const char* kBefore = R"JS(
var pressesOn3D = 0, turnerSet = false, screens = [];
var countingUI = (function (ui) {
  var counting = {};
  Object.keys(ui).forEach(function (key) {
    counting[key] = typeof ui[key] === "function" ? ui[key].bind(ui) : ui[key];
  });
  counting.registerTouchStartEvent = function (fn) {
    turnerSet = true;
    ui.registerTouchStartEvent(function (pointer, x, y, entity) {
      pressesOn3D += 1;
      return fn(pointer, x, y, entity);
    });
  };
  counting.routerOpen = function (node, onChange, flag) { screens.push(node); ui.routerOpen(node, onChange, flag); };
  counting.routerPush = function (node) { screens.push(node); ui.routerPush(node); };
  return counting;
})(_creatorUI);
(function (_creatorUI) {
)JS";

// Behind it: once the 3D scene is up, a drag over the foot of the window on the home screen (its
// clear band, over the cube), then on the second screen (its own area), then on the home screen
// again, each saying whether the 3D view got the press; the buttons are clicked where they are.
constexpr const char* kAfter = R"JS(
})(countingUI);
(function () {
  var ui = _creatorUI;
  function button(node, label) {
    if (node.type === "button" && node.children && node.children[0] && node.children[0]._text === label) return node;
    var children = node.children || [];
    for (var i = 0; i < children.length; i++) {
      var found = button(children[i], label);
      if (found) return found;
    }
    return null;
  }
  function click(screen, label) {
    var rect = ui.getBoundingClientRect(button(screen, label)._id);
    test.mouse("down", rect[0] + rect[2] / 2, rect[1] + rect[3] / 2);
    test.mouse("up", rect[0] + rect[2] / 2, rect[1] + rect[3] / 2);
  }
  function drag(where) {
    var before = pressesOn3D;
    test.mouse("down", 400, 560);
    test.mouse("drag", 440, 560);
    test.mouse("up", 440, 560);
    console.log("[press] " + where + ": " + (pressesOn3D > before ? "reached the 3D view" : "held"));
  }
  var steps = [
    function () { drag("home"); click(screens[0], "Next screen"); },
    function () { drag("second screen"); click(screens[1], "Back"); },
    function () { drag("home again"); test.exit(0); }
  ];
  var wait = setInterval(function () {
    if (!turnerSet) return;
    clearInterval(wait);
    var next = 0;
    (function step() {
      steps[next++]();
      if (next < steps.length) setTimeout(step, 800);  // the router's slide (0.3 s) is over
    })();
  }, 50);
})();
)JS";

TEST(ShowcaseExample, ItsSecondScreenHoldsThePressesThatWouldTurnTheHiddenCube) {
  std::ifstream file(VANTREL_SHOWCASE_PATH, std::ios::binary);
  std::ostringstream example;
  example << file.rdbuf();
  ASSERT_FALSE(example.str().empty()) << "cannot read " << VANTREL_SHOWCASE_PATH;

  const fs::path folder = vantrel::testing::privateFolder("vantrel-showcase-press");
  ASSERT_FALSE(folder.empty());
  std::ofstream(folder / "app.js") << kBefore << example.str() << kAfter;
  // The application's resources (its lit material, for the cube) are found by the runner itself.
  const vantrel::testing::ScriptRun run = vantrel::testing::runCommand(
      "env VANTREL_APP_RESOURCES= VANTREL_3D_BACKEND=noop " +
      vantrel::testing::shellWord("XDG_DATA_HOME=" + folder.string()) + " " +
      vantrel::testing::shellWord(vantrel::testing::scriptRunnerBinary()) + " --timeout 60 " +
      vantrel::testing::shellWord((folder / "app.js").string()) + " 2>&1");
  std::error_code error;
  fs::remove_all(folder, error);

  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* line : {"[press] home: reached the 3D view\n", "[press] second screen: held\n",
                           "[press] home again: reached the 3D view\n"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << "no line \"" << line << "\" in:\n" << run.output;
  }
}

}  // namespace
