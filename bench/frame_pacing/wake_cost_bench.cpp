// What a turn of the main loop costs while a scene view sleeps (needs an X display; run under
// Xvfb): pointer motion over a 960 x 640 window, one SDL motion event handled per turn, with
// - a 3D scene of 5,000 bodies at rest on a floor (asleep), its view asleep;
// - a 2D scene of 10,000 sprites, its view asleep;
// against the same window with no scene open (the baseline), rounds alternating in one run.
// Main-thread CPU time per event; counters "<scene>_ratio_{min,median}" (scene over baseline,
// round by round; aim <= 1.1) and "<scene>_us_median", "baseline_us_median" (microseconds per
// event). A view that found whether it must wake by walking the scene paid for every body or
// entity at every event.

#include "platform/main_loop.h"
#include "platform/view/window.h"
#include "viewer/rezazad2o_view.h"
#include "viewer/zoduvor_izodar.h"

#include "creator3d.h"
#include "windowed_engine.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kRounds = 7;
constexpr int kEvents = 10000;

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

struct SleepingWindow : WindowedEngine {
  bool settle() { return WindowedEngine::settle(60000ms); }
  // Main-thread CPU seconds per motion event, each handled by turns of the main loop.
  double motionCost() {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window->sdlWindowId();
    const double from = threadCpuSeconds();
    for (int i = 0; i < kEvents; ++i) {
      motion.motion.x = 100 + i % 700;
      motion.motion.y = 100 + (i * 7) % 400;
      motion.motion.xrel = 1;
      SDL_PushEvent(&motion);
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
    }
    return (threadCpuSeconds() - from) / kEvents;
  }
};

constexpr const char* kScene3D =
    "var c = _creator; c.createEngine([]);"
    "var scene3d = c.createScene(); c.attachCameraToAR(scene3d, c.createEntity());"
    "c.setCameraProjection(scene3d, 60, 0.1, 1000); c.setSkybox(scene3d, 0x1d2230);"
    "var floor = c.createEntity(); c.addEntityToScene(scene3d, floor); c.setPosition(floor, 0, -0.5, 0);"
    "c.physicsConfigure(0, -9.81, 0, 8192);"
    "c.physicsCreateBox(floor, 200, 0.5, 200, 0, 0);"
    "var box = c.physicsBuildBox(0.4, 0.4, 0.4), bodies = 0;"
    "for (var i = 0; i < 5000; i++) {"
    "  var e = c.createEntity(); c.addEntityToScene(scene3d, e);"
    "  c.setPosition(e, (i % 71) * 2 - 70, 0.4, Math.floor(i / 71) * 2 - 70);"
    "  if (c.physicsCreateBody(e, box, 2, 0, false, false) > 0) bodies++;"
    "}"
    "console.log('[bench] ' + bodies + ' bodies');";

constexpr const char* kScene2D =
    "var r = _rezazad2o;"
    "var square = new Float32Array([6, 0, 25, 0, 0, 4, 4]);"
    "var texture = r.createTextureFromCanvas(_creatorCanvas.rasterize(0, 4, 4, 1, square, 7, ['#ff0000']));"
    "var scene2d = r.createScene();"
    "var sheet = new Float32Array([0, 0, 0.5, 1, 0.5, 0, 1, 1]);"
    "for (var i = 0; i < 10000; i++) {"
    "  var e = r.createEntity(); r.addEntityToScene(scene2d, e);"
    "  r.setSprite(e, texture); r.setSpriteSize(e, 4, 4); r.setPosition(e, (i % 100) * 9 - 450, Math.floor(i / 100) * 6 - 300);"
    "  r.defineAnimation(e, sheet, 10, false);"
    "}";

void BM_MotionOverSleepingScenes(benchmark::State& state) {
  SleepingWindow w;
  if (!w.open("wake cost", true)) {
    state.SkipWithError("no window (no X display?)");
    return;
  }
  w.eval(kScene3D);
  if (!creator3d::hasEngine()) {
    state.SkipWithError("no 3D engine on this display");
    return;
  }
  w.eval(kScene2D);
  // The bodies come to rest once, before the rounds.
  w.eval("c.openScene(scene3d);");
  if (w.view3d() == nullptr || !w.settle()) {
    state.SkipWithError("the 3D scene never slept");
    return;
  }
  w.eval("c.closeScene();");
  w.settle();
  std::map<std::string, std::vector<double>> cost;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      cost["baseline"].push_back(w.motionCost());
      w.eval("c.openScene(scene3d);");
      if (!w.settle() || w.view3d() == nullptr) {
        state.SkipWithError("the 3D scene never slept");
        return;
      }
      cost["bodies3d"].push_back(w.motionCost());
      w.eval("c.closeScene(); r.openScene(scene2d);");
      if (!w.settle() || w.view2d() == nullptr) {
        state.SkipWithError("the 2D scene never slept");
        return;
      }
      cost["entities2d"].push_back(w.motionCost());
      w.eval("r.closeScene();");
      w.settle();
    }
  }
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  for (const std::string scene : {"bodies3d", "entities2d"}) {
    std::vector<double> ratios;
    for (size_t i = 0; i < cost[scene].size(); ++i) ratios.push_back(cost[scene][i] / cost["baseline"][i]);
    std::sort(ratios.begin(), ratios.end());
    state.counters[scene + "_ratio_min"] = ratios.front();
    state.counters[scene + "_ratio_median"] = ratios[ratios.size() / 2];
    state.counters[scene + "_us_median"] = median(cost[scene]) * 1e6;
  }
  state.counters["baseline_us_median"] = median(cost["baseline"]) * 1e6;
}
BENCHMARK(BM_MotionOverSleepingScenes)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
