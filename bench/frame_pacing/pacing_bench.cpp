// Frame pacing in the window, as users see it (needs an X display; run under Xvfb):
// - BM_PresentsPerChange: a script moves a view every 16 ms (a setInterval, through the UI
//   bridge); frames the window presents over changes made, per round of 120 changes (about
//   2 s). Counters "ratio_min" and "ratio_median" over the rounds (aim: >= 0.95).
// - BM_RendersPerPresent/<sprites>: the 2D view in the window showing that many sprites; 2D
//   frames drawn over frames the window presented, per round of 1 s. Counters "ratio_min",
//   "ratio_median" (aim: 1.0, never above) and "fps" (frames drawn per second).

#include "engine/animation_manager.h"
#include "engine/callback_registry.h"
#include "engine/script_world.h"
#include "runtime/vantrel_engine.h"
#include "platform/main_loop.h"
#include "platform/view/window.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"
#include "viewer/rezazad2o_view.h"

#include "main_loop_wait.h"
#include "windowed_engine.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pv = platform::view;
using namespace std::chrono_literals;

constexpr int kRounds = 5;
constexpr int kChangesPerRound = 120;

using vantrel::testing::runFor;

void report(benchmark::State& state, std::vector<double> ratios) {
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
}

void BM_PresentsPerChange(benchmark::State& state) {
  WindowedEngine w;
  if (!w.open("frame pacing", false)) {
    state.SkipWithError("no window (no X display?)");
    return;
  }
  std::vector<std::uint64_t> marks;
  w.engine.registerCallback("bench.mark", [&](JSContextRef, std::span<const JSValueRef>) {
    marks.push_back(w.window->presentCount());
    return vantrel::NativeResult{};
  });
  w.eval("var box = {type: 'view', _style: {position: 'absolute', left: 0, top: 0, width: 40, height: 40,"
         "                                  backgroundColor: '#ff0000'}};"
         "_creatorUI.openScreen({type: 'screen', _style: {width: '100%', height: '100%'}, children: [box]});"
         "var changes = 0;"
         "function round(count) {"
         "  var made = 0;"
         "  var timer = setInterval(function () {"
         "    made++; changes++;"
         "    _creatorUI.mergeStyle(box._id, {left: changes % 400});"
         "    if (made === 1 || made === count + 1) bench.mark();"
         "    if (made === count + 1) clearInterval(timer);"
         "  }, 16);"
         "}");
  std::vector<double> ratios;
  for (auto _ : state) {
    for (int r = 0; r < kRounds; ++r) {
      marks.clear();
      w.eval("round(" + std::to_string(kChangesPerRound) + ");");
      if (!platform::pumpMainLoopUntil([&] { return marks.size() == 2; }, 60000ms)) {
        state.SkipWithError("the changes never ended");
        return;
      }
      // Between the marks the window presented changes 1 to kChangesPerRound.
      ratios.push_back(static_cast<double>(marks[1] - marks[0]) / kChangesPerRound);
      runFor(100);
    }
  }
  report(state, ratios);
}
BENCHMARK(BM_PresentsPerChange)->Unit(benchmark::kSecond)->Iterations(1);

void BM_RendersPerPresent(benchmark::State& state) {
  WindowedEngine w;
  if (!w.open("frame pacing", false)) {
    state.SkipWithError("no window (no X display?)");
    return;
  }
  w.eval("var square = new Float32Array([6, 0, 25, 0, 0, 4, 4]);"
         "var texture = _rezazad2o.createTextureFromCanvas("
         "    _creatorCanvas.rasterize(0, 4, 4, 1, square, 7, ['#ff0000']));"
         "var scene = _rezazad2o.createScene(); _rezazad2o.sceneSetClearColor(scene, 0, 0, 1, 1);"
         "var sprites = [];"
         "for (var i = 0; i < " + std::to_string(state.range(0)) + "; i++) {"
         "  var e = _rezazad2o.createEntity(); _rezazad2o.addEntityToScene(scene, e);"
         "  _rezazad2o.setSprite(e, texture); _rezazad2o.setSpriteSize(e, 16, 16);"
         "  sprites.push(e);"
         "}"
         "var t = 0;"
         // The sprites move every frame, as in a game.
         "_rezazad2o.onUpdate(function () {"
         "  t++;"
         "  for (var i = 0; i < sprites.length; i++)"
         "    _rezazad2o.setPosition(sprites[i], (i * 37 + t) % 900 - 450, (i * 91) % 600 - 300);"
         "});"
         "_rezazad2o.openScene(scene);");
  auto* view = dynamic_cast<vantrel::Rezazad2OView*>(w.host->view2d().get());
  if (view == nullptr || !view->ownsClock()) {
    state.SkipWithError("no 2D view in the window");
    return;
  }
  runFor(500);
  std::vector<double> ratios;
  double drawnTotal = 0, seconds = 0;
  for (auto _ : state) {
    for (int r = 0; r < kRounds; ++r) {
      const std::uint64_t drawn0 = view->frame().drawCount();
      const std::uint64_t presented0 = w.window->presentCount();
      const auto start = std::chrono::steady_clock::now();
      runFor(1000);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double drawn = static_cast<double>(view->frame().drawCount() - drawn0);
      const double presented = static_cast<double>(w.window->presentCount() - presented0);
      drawnTotal += drawn;
      ratios.push_back(presented > 0 ? drawn / presented : drawn);
    }
  }
  report(state, ratios);
  state.counters["fps"] = drawnTotal / seconds;
  w.eval("_rezazad2o.closeScene();");
}
BENCHMARK(BM_RendersPerPresent)->Arg(2000)->Arg(10000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
