/*
 * Runs one of two headless checks against the engine, with the UI hosted in an off-screen root
 * that is never in a window, and turns the outcome into exit status 0 or 1. run() picks the
 * launcher or the bundle test, and both start with wire(), which makes the container and wires the
 * application to it. Both then drive the main loop with pumpRunLoop. They judge what was drawn
 * with snapshotUI or the engine's headless renders, print one line per check, and print a final OK
 * or FAILED line. The helpers that touch the container need container_, so they only work after
 * wire() or createContainer().
 */
#include "self_test.h"

#include "runtime/headless_pixels.h"
#include "engine_wiring.h"
#include "launch_argument.h"
#include "launcher.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "platform/view/png.h"
#include "preloads.h"
#include "script_file.h"
#include "services/keys/keyboard_state.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"
#include "viewer/rezazad2o_view.h"
#include "viewer/zoduvor_izodar.h"

#include <cairo.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace pv = platform::view;

namespace {

// The launcher wait checks for a screen or scene between slices of 0.1 s, so a launch is noticed
// about 0.1 s after it happens, and the wait gives up after 12 s.
constexpr double kLauncherWaitSeconds = 12.0;
constexpr double kLauncherSlice = 0.1;
// These thresholds apply to 800 x 600 renders of 480000 pixels: 2400 is 0.5 % of them for a 3D
// scene, and 960 is 0.2 % for a 2D one.
constexpr uint64_t kMin3DPixels = 2400;
constexpr int64_t kMin2DPixels = 960;

const char* const kLauncherPng = "/tmp/vantrel-launcher.png";

// The shortest decimal text that reads back as the same double, with ".0" for whole numbers.
std::string shortestDecimal(double value) {
  // Non-finite values get fixed words, because "inf" and "nan" contain neither '.' nor 'e' and
  // would otherwise come out as "inf.0".
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
  char text[64];
  // Without a format argument, to_chars writes the shortest text that round-trips. If it fails,
  // the result stays empty. For example, 200 gives "200" and then "200.0", while 0.5 and 1e+20 are
  // kept as they are.
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  std::string result(text, error == std::errc() ? end : text);
  if (result.find_first_of(".e") == std::string::npos) result += ".0";
  return result;
}

std::string boolText(bool value) { return value ? "true" : "false"; }

// Characters of UTF-8 text: its code points.
size_t characterCount(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // Every byte that is not a continuation byte (10xxxxxx) starts a code point. For example, "é"
    // is the two bytes C3 A9, and only C3 is counted.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

SelfTest::SelfTest(vantrel::VantrelEngine& engine, std::vector<std::string> arguments,
                   std::filesystem::path resourceFolder, bool launcher)
    : engine_(engine), arguments_(std::move(arguments)), resourceFolder_(std::move(resourceFolder)), launcher_(launcher) {}

SelfTest::~SelfTest() = default;

int SelfTest::run() { return launcher_ ? runLauncherTest() : runBundleTest(); }

void SelfTest::pumpRunLoop(double seconds) {
  using Clock = std::chrono::steady_clock;
  // The negated test also turns NaN away. The 24 h cap keeps the conversion to the clock's
  // duration within range.
  if (!(seconds > 0)) return;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                           std::min(seconds, 24.0 * 3600)));
  while (Clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Each pump waits for the time left, clamped to between 1 and 20 ms, so 0.5 s takes about 25
    // slices and the last slice never asks for 0 ms.
    platform::pumpMainLoop(std::clamp(left, std::chrono::milliseconds(1), std::chrono::milliseconds(20)));
  }
}

bool SelfTest::snapshotUI(const std::string& path) {
  if (!container_) return false;
  const pv::Image& image = container_->compose();
  if (image.isNull()) return false;
  // The image is still counted after a failed write, so the check measures the drawing and not the
  // disk.
  pv::writePng(image, path);  // a failed write does not change the result
  cairo_surface_t* surface = image.surface();
  // The flush makes cairo's pending drawing visible in the raw bytes before they are read.
  cairo_surface_flush(surface);
  const unsigned char* bytes = cairo_image_surface_get_data(surface);
  if (bytes == nullptr) return false;
  const size_t width = static_cast<size_t>(image.width());
  const size_t height = static_cast<size_t>(image.height());
  // Four samples per pixel; the colour difference does not depend on their order.
  const uint64_t count = vantrel::headless::countNonBackground(bytes, width, height, 4).count;
  // Integer division sets the bar: at 800 x 600, 480000 / 500 = 960, so at least 961 pixels must
  // differ.
  return count > (width * height) / 500;
}

void SelfTest::snapshotLayer(const std::string& path) {
  if (!container_) return;
  const pv::Size size = container_->root().bounds().size();
  // A root under one point wide or high truncates to 0 and is not drawn. Otherwise it is drawn at
  // whole-point size and scale 1 over a clear colour.
  if (static_cast<int>(size.width) <= 0 || static_cast<int>(size.height) <= 0) return;
  pv::renderViewToPng(container_->root(), {std::trunc(size.width), std::trunc(size.height)}, path, 1.0,
                      pv::Color::clear());
}

bool SelfTest::runBundle() {
  std::optional<std::string> source;
  // An empty folder, a missing file, an unreadable file and non-UTF-8 text all end in the same
  // line and return false.
  if (!resourceFolder_.empty()) source = readScriptFile((resourceFolder_ / "bundle.js").string());
  if (!source) {
    platform::printLine("[VantrelApp] no Resources/bundle.js found");
    return false;
  }
  const std::string list = preloadList(parsePreloads(*source));
  platform::printLine("[VantrelApp] createEngine([" + list + "])");
  // The engine is created by a script of its own, built from the bundle's preload list, before any
  // bundle code runs.
  engine_.run("_creator.createEngine([" + list + "])");
  // The character count is taken here because the next line moves the source away.
  platform::printLine("[VantrelApp] running bundle (" + std::to_string(characterCount(*source)) + " chars)");
  engine_.run(std::move(*source), (resourceFolder_ / "bundle.js").string());
  platform::printLine("[VantrelApp] bundle returned");
  return true;
}

void SelfTest::settle(double seconds) {
  // This dereferences container_ without a check, so wire() must come first. Layout runs both
  // before and after the pump, so that the screen has frames while events run and picks up
  // whatever they changed.
  container_->content().layoutScreen();
  pumpRunLoop(seconds);
  container_->content().layoutScreen();
}

void SelfTest::createContainer() {
  container_ = std::make_unique<vantrel::OffscreenRoot>(engine_.creatorUI());
  // Only the bundle test sets the headless-verify flag.
  container_->content().setHeadlessVerify(!launcher_);
  // The launcher test shows its scenes in views beneath the UI, as the window does; the bundle
  // test makes none (it renders its scenes headless).
  container_->showSceneViews(engine_);
}

void SelfTest::wire() {
  createContainer();
  ApplicationWiring wiring;
  wiring.arguments = arguments_;
  wiring.resourceFolder = resourceFolder_;
  vantrel::OffscreenRoot* root = container_.get();
  // The size is read from the root on each call. The raw pointer stays valid as long as container_
  // holds the root.
  wiring.windowSize = [root]() -> std::optional<pv::Size> { return root->root().bounds().size(); };
  wiring.nativeWindowId = [] { return std::uint64_t{0}; };
  wireApplication(engine_, wiring);
}

int SelfTest::runLauncherTest() {
  wire();
  runLauncher(engine_, arguments_, resourceFolder_);
  vantrel::CreatorUIStore& store = engine_.creatorUI();
  vantrel::WindowContentHost& content = container_->content();

  // A screen, a 3D scene or a 2D scene ends the wait.
  double waited = 0;
  // The wait ends on the first of a screen, a 3D scene or a 2D scene, or when 12 s have passed.
  while (!store.currentScreen() && !content.sceneWasOpened() && !content.scene2dWasOpened() &&
         waited < kLauncherWaitSeconds) {
    pumpRunLoop(kLauncherSlice);
    waited += kLauncherSlice;
  }

  bool result = false;
  // A screen takes precedence, so a launcher that shows UI is judged by its snapshot even if a
  // scene opened too.
  if (store.currentScreen()) {
    settle(2.5);
    result = snapshotUI(kLauncherPng);
    platform::printLine(result ? "[launcher] UI rendered" : "[launcher] UI empty");
    // Only when no launch argument picks a project does the test click the first button and expect
    // a playground scene to open.
    if (launchArgument(arguments_, resourceFolder_).empty()) {
      if (store.debugClickFirstButton()) {
        content.layoutScreen();
        pumpRunLoop(0.5);
      }
      if (content.sceneWasOpened()) {
        platform::printLine("[launcher] playground opened: 3D (Bullet)");
        // The view opens for any scene id; a playground whose scene the 3D layer refused (no
        // usable 3D engine) has not opened.
        if (!engine_.rovivurUZIveruvu().currentSceneId()) {
          platform::printLine("[launcher] failed check: the 3D layer refused the scene (no usable 3D engine)");
          result = false;
        }
      } else if (content.scene2dWasOpened()) {
        platform::printLine("[launcher] playground opened: 2D (Box2D)");
      } else {
        platform::printLine("[launcher] playground did not open a scene");
        result = false;
      }
    }
  } else if (content.sceneWasOpened()) {
    // The 3D scene must have more than 2400 non-background pixels in an 800 x 600 render.
    const uint64_t count = engine_.renderCurrentSceneHeadless(800, 600, kLauncherPng);
    platform::printLine("[launcher] 3D non-background pixels: " + std::to_string(count));
    result = count > kMin3DPixels;
  } else if (content.scene2dWasOpened()) {
    const vantrel::VantrelEngine::Headless2DResult drawn = engine_.render2dHeadless(800, 600, 1, kLauncherPng);
    platform::printLine("[launcher] 2D non-background pixels: " + std::to_string(drawn.nonBg));
    result = drawn.nonBg > kMin2DPixels;
  } else {
    platform::printLine("[launcher] nothing launched within timeout");
    result = false;
  }

  // The key check runs whatever the launch did. A is pressed and then released, and D is never
  // set, so the check passes only with true, false, false.
  vantrel::KeyboardState& keys = vantrel::KeyboardState::shared();
  keys.debugSet("KeyA", true);
  const bool a = keys.isPressed("KeyA");
  const bool d = keys.isPressed("KeyD");
  keys.debugSet("KeyA", false);
  const bool u = keys.isPressed("KeyA");
  const bool keysOk = a && !d && !u;
  platform::printLine("[launcher] inputKey: A-down=" + boolText(a) + " D-down=" + boolText(d) + " A-up=" + boolText(u) +
                      " -> " + (keysOk ? "OK" : "FAIL"));

  // The layer snapshot is written on every path and does not affect the verdict.
  snapshotLayer("/tmp/vantrel-launcher-layer.png");
  const bool pass = result && keysOk;
  platform::printLine(pass ? "[launcher] OK" : "[launcher] FAILED");
  return pass ? 0 : 1;
}

int SelfTest::runBundleTest() {
  wire();
  // Every check that fails (or cannot run) names itself before the verdict.
  std::vector<std::string> failed;
  // The callback returns its input so checks can be chained, and it records the text of each one
  // that fails.
  const auto check = [&failed](bool passed, const std::string& what) {
    if (!passed) failed.push_back(what);
    return passed;
  };
  bool pass = check(runBundle(), "no usable bundle.js");
  vantrel::CreatorUIStore& store = engine_.creatorUI();
  vantrel::WindowContentHost& content = container_->content();
  const auto rendered = [](bool drawn, const char* what) {
    platform::printLine(std::string("[verify] ") + what + (drawn ? " UI rendered" : " UI empty"));
  };

  if (store.currentScreen()) {
    settle(0.2);
    const bool first = snapshotUI("/tmp/vantrel-app-ui.png");
    platform::printLine(first ? "[verify] UI screen rendered" : "[verify] UI snapshot empty");
    // check is called before `&& pass`, so a failure is still recorded when pass is already false.
    // The same order is used at each later check.
    pass = check(first, "UI snapshot empty") && pass;

    bool checks = true;
    if (const std::optional<std::string> typed = store.debugTypeFirstInput("macOS")) {
      platform::printLine("[verify] typed into input; getTextValue -> \"" + *typed + "\"");
      settle(0.2);
      rendered(snapshotUI("/tmp/vantrel-app-ui-typed.png"), "post-type");
      // The text read back from the input must equal the text typed into it.
      checks = check(*typed == "macOS", "typed text \"" + *typed + "\" is not \"macOS\"");
    }
    if (const std::optional<double> offset = store.debugScrollFirst(200)) {
      platform::printLine("[verify] scrolled list; offset -> " + shortestDecimal(*offset));
      settle(0.2);
      rendered(snapshotUI("/tmp/vantrel-app-ui-scrolled.png"), "post-scroll");
      // After a scroll request of 200, the reported offset must exceed 50.
      checks = check(*offset > 50, "scroll offset " + shortestDecimal(*offset) + " is not above 50") && checks;
    }
    if (store.debugClickFirstButton()) {
      platform::printLine("[verify] clicked first button");
      settle(0.2);
      if (store.currentScreen()) rendered(snapshotUI("/tmp/vantrel-app-ui-after.png"), "post-click");
      // A depth of 2 or more means the click pushed a screen. The second click is then expected to
      // pop it, but only the new depth is printed.
      if (store.routerStackDepth() >= 2) {
        platform::printLine("[verify] router pushed; depth " + std::to_string(store.routerStackDepth()));
        store.debugClickFirstButton();
        settle(0.2);
        platform::printLine("[verify] router popped; depth " + std::to_string(store.routerStackDepth()));
        snapshotUI("/tmp/vantrel-app-ui-popped.png");
      }
      if (store.debugDismissFirstWidget()) {
        platform::printLine("[verify] dismissed widget via overlay tap");
        settle(0.2);
        snapshotUI("/tmp/vantrel-app-ui-dismissed.png");
      }
    }
    if (store.debugScreenDrag(190, 190, 470, 360)) {
      platform::printLine("[verify] screen drag tracked (track -> onMove/onEnd)");
      settle(0.2);
      rendered(snapshotUI("/tmp/vantrel-app-ui-dragged.png"), "post-drag");
    }
    pass = pass && checks;
  }

  if (content.sceneWasOpened()) {
    // The loop runs for 0.5 s before the first render.
    pumpRunLoop(0.5);
    const uint64_t count = engine_.renderCurrentSceneHeadless(800, 600, "/tmp/vantrel-app-render.png");
    platform::printLine("[verify] 3D scene non-background pixels: " + std::to_string(count));
    const std::string counted = "3D scene has " + std::to_string(count) + " non-background pixels";
    pass = check(count > kMin3DPixels, counted + ", more than " + std::to_string(kMin3DPixels) + " needed") && pass;
    // The drag and the render after it are only printed and are not part of the verdict.
    const bool tracked = store.debugDragGL(200, 320, 660, 230);
    platform::printLine(tracked ? "[verify] drag tracked (touchstart -> track)" : "[verify] drag not tracked");
    const uint64_t after = engine_.renderCurrentSceneHeadless(800, 600, "/tmp/vantrel-app-render-after-drag.png");
    platform::printLine("[verify] post-drag 3D non-background pixels: " + std::to_string(after));
  }

  if (content.scene2dWasOpened()) {
    pumpRunLoop(0.5);
    const auto first = engine_.render2dHeadless(800, 600, 1, "/tmp/vantrel-app-2d-first.png");
    platform::printLine("[verify] 2D first-frame non-background pixels: " + std::to_string(first.nonBg));
    const auto settled = engine_.render2dHeadless(800, 600, 90, "/tmp/vantrel-app-2d-settled.png");
    platform::printLine("[verify] 2D settled non-background pixels: " + std::to_string(settled.nonBg) + ", comY " +
                        std::to_string(static_cast<long long>(first.comY)) + " -> " +
                        std::to_string(static_cast<long long>(settled.comY)));
    const std::string firstCounted = "2D first frame has " + std::to_string(first.nonBg) + " non-background pixels";
    const bool firstDrawn =
        check(first.nonBg > kMin2DPixels, firstCounted + ", more than " + std::to_string(kMin2DPixels) + " needed");
    const bool settledDrawn = check(settled.nonBg > 0, "2D settled frame is empty");
    // Image rows grow downward, so a first comY of 300 needs a settled comY above 310.
    const bool fell = check(settled.comY > first.comY + 10, "2D scene did not move down by more than 10 rows");
    // Each of the three checks is evaluated on its own line, so every failure is recorded before
    // they are combined.
    pass = firstDrawn && settledDrawn && fell && pass;
  }

  // The media transport report is printed when present, but it never changes the verdict.
  if (const std::optional<std::string> report = engine_.verifyMediaTransport(15)) {
    platform::printLine("[verify] media transport: " + *report);
  }

  // Every failed check is listed before the verdict, in the order it was recorded.
  for (const std::string& what : failed) platform::printLine("[verify] failed check: " + what);
  platform::printLine(pass ? "[verify] OK" : "[verify] FAILED");
  return pass ? 0 : 1;
}
