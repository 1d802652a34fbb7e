// What scenes where nothing moves cost in a 960 x 640 window (needs an X display; run under
// Xvfb): CPU time of the whole process per second of wall time (all threads, the software
// renderer's included) and wake-ups of its main thread per second (voluntary context switches),
// each against the same scene driven at every frame (a render at every tick, whether or not the
// picture changed), measured in the same run with rounds alternating.
// - BM_Idle2D: a 2D scene of one sprite, against the same scene whose update callback puts the
//   sprite where it already is (a change by count, the same picture: a render every frame):
//   - still: no update callback (aims: <= 0.01 of a core, cpu ratio <= 0.05);
//   - settled: boxes at rest on a floor, asleep (same aims);
//   - moving: the sprite moved at every frame (aim: frames rendered per second ratio >= 0.95).
// - BM_ExampleIdle: the example project (resources/examples/showcase/app.js), against the same
//   project with an update callback that does nothing (its 3D frames then run at every tick):
//   - idle: left alone (aims: <= 0.005 of a core, <= 2 wake-ups a second);
//   - covered: under a screen pushed on the router (same aims);
//   - moving: the sky's colour changed at every frame (aim: frames rendered per second >= 0.95 of
//     those of the same scene rendered at every frame, its update setting the sky to the colour
//     it has: a change by count, the same picture).
// Counters "<mode>_cpu_pct_{min,median}" (percent of a core), "<mode>_wakeups_{min,median}" (per
// second), "<mode>_cpu_ratio_{min,median}" (against the baseline) and for moving
// "moving_frames_ratio_{min,median}"; "baseline_cpu_pct" and "baseline_wakeups" are the
// baseline's medians.

#include "engine/script_world.h"
#include "runtime/vantrel_engine.h"
#include "platform/main_loop.h"
#include "platform/view/window.h"
#include "services/resources/vantrel_resources.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"
#include "viewer/rezazad2o_view.h"
#include "viewer/zoduvor_izodar.h"

#include "creator3d.h"
#include "windowed_engine.h"

#include "main_loop_wait.h"
#include "main_thread_wakeups.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pv = platform::view;
using namespace std::chrono_literals;
using vantrel::testing::mainThreadWakeups;
using vantrel::testing::runFor;

constexpr int kRounds = 5;
constexpr unsigned kRoundMs = 2000;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Sample {
  double cpu = 0;      // of a core
  double wakeups = 0;  // per second
  double frames = 0;   // per second, as the mode counts them
};

// One round of kRoundMs: what the process spent, and the frames `frames` counted meanwhile.
Sample measure(const std::function<uint64_t()>& frames) {
  const double cpuFrom = cpuSeconds();
  const long wakeupsFrom = mainThreadWakeups();
  const uint64_t framesFrom = frames();
  const auto start = std::chrono::steady_clock::now();
  runFor(kRoundMs);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {(cpuSeconds() - cpuFrom) / wall, static_cast<double>(mainThreadWakeups() - wakeupsFrom) / wall,
          static_cast<double>(frames() - framesFrom) / wall};
}

void minAndMedian(benchmark::State& state, const std::string& name, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  state.counters[name + "_min"] = values.front();
  state.counters[name + "_median"] = values[values.size() / 2];
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Reports each idle mode against the baseline, and the moving mode's frames against those of
// `rendering` (the scene rendered at every frame).
void report(benchmark::State& state, std::map<std::string, std::vector<Sample>>& samples,
            const std::vector<std::string>& idleModes, const std::string& rendering) {
  const std::vector<Sample>& baseline = samples["baseline"];
  for (const std::string& mode : idleModes) {
    std::vector<double> cpu, wakeups, ratios;
    for (size_t i = 0; i < samples[mode].size(); ++i) {
      cpu.push_back(100 * samples[mode][i].cpu);
      wakeups.push_back(samples[mode][i].wakeups);
      ratios.push_back(samples[mode][i].cpu / baseline[i].cpu);
    }
    minAndMedian(state, mode + "_cpu_pct", cpu);
    minAndMedian(state, mode + "_wakeups", wakeups);
    minAndMedian(state, mode + "_cpu_ratio", ratios);
  }
  std::vector<double> frames, baselineCpu, baselineWakeups;
  for (size_t i = 0; i < baseline.size(); ++i) {
    frames.push_back(samples["moving"][i].frames / samples[rendering][i].frames);
    baselineCpu.push_back(100 * baseline[i].cpu);
    baselineWakeups.push_back(baseline[i].wakeups);
  }
  minAndMedian(state, "moving_frames_ratio", frames);
  state.counters["baseline_cpu_pct"] = median(baselineCpu);
  state.counters["baseline_wakeups"] = median(baselineWakeups);
}

// The windowed engine with both scene views; it settles within 30 s.
struct IdleWindow : WindowedEngine {
  bool settle() { return WindowedEngine::settle(30000ms); }
};

constexpr const char* kScenes2D =
    "var r = _rezazad2o;"
    "var square = new Float32Array([6, 0, 25, 0, 0, 4, 4]);"
    "var texture = r.createTextureFromCanvas(_creatorCanvas.rasterize(0, 4, 4, 1, square, 7, ['#ff0000']));"
    "function sprite(scene, x, y, w, h) {"
    "  var e = r.createEntity(); r.addEntityToScene(scene, e);"
    "  r.setSprite(e, texture); r.setSpriteSize(e, w, h); r.setPosition(e, x, y); return e;"
    "}"
    "var still = r.createScene(); r.sceneSetClearColor(still, 0, 0, 1, 1);"
    "var one = sprite(still, 0, 0, 64, 64);"
    "var settled = r.createScene(); r.sceneSetClearColor(settled, 0, 0, 1, 1);"
    "r.physicsConfigure(0, -980, 100, 4);"
    "r.physicsAddBox(r.physicsCreateBody(sprite(settled, 0, -250, 800, 20), 0), 400, 10, 0, 0, 1, 0.6, 0, false);"
    "for (var i = 0; i < 8; i++)"
    "  r.physicsAddBox(r.physicsCreateBody(sprite(settled, -300 + i * 80, i * 25, 48, 48), 2), 24, 24, 0, 0, 1, 0.6, 0,"
    "                  false);"
    "var x = 0;"
    "function sameSpot() { r.setPosition(one, 0, 0); }"
    "function move() { x = (x + 1) % 200; r.setPosition(one, x, 0); }";

void BM_Idle2D(benchmark::State& state) {
  IdleWindow w;
  if (!w.open("idle", true)) {
    state.SkipWithError("no window (no X display?)");
    return;
  }
  w.eval(kScenes2D);
  // The boxes fall and come to rest once, before the rounds.
  w.eval("r.openScene(settled);");
  if (w.view2d() == nullptr || !w.settle()) {
    state.SkipWithError("the 2D scene never settled");
    return;
  }
  const auto renders = [&w] { return w.view2d()->frame().renderCount(); };
  std::map<std::string, std::vector<Sample>> samples;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      w.eval("r.openScene(still); r.onUpdate(sameSpot);");
      runFor(300);
      samples["baseline"].push_back(measure(renders));
      w.eval("r.offUpdate(sameSpot);");
      w.settle();
      runFor(1000);  // what the busy mode left to do (the script engine's collector) is not counted
      samples["still"].push_back(measure(renders));
      w.eval("r.openScene(settled);");
      w.settle();
      runFor(1000);
      samples["settled"].push_back(measure(renders));
      w.eval("r.openScene(still); r.onUpdate(move);");
      runFor(300);
      samples["moving"].push_back(measure(renders));
      w.eval("r.offUpdate(move); r.setPosition(one, 0, 0);");
    }
  }
  report(state, samples, {"still", "settled"}, "baseline");
  w.eval("r.closeScene();");
}
BENCHMARK(BM_Idle2D)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ExampleIdle(benchmark::State& state) {
  vantrel::VantrelResources::registerFolder(VANTREL_APP_RESOURCES_DIR);  // its materials
  std::ifstream file(VANTREL_APP_RESOURCES_DIR "/examples/showcase/app.js");
  const std::string example{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (example.empty()) {
    state.SkipWithError("no example in " VANTREL_APP_RESOURCES_DIR);
    return;
  }
  IdleWindow w;
  if (!w.open("idle", true)) {
    state.SkipWithError("no window (no X display?)");
    return;
  }
  w.eval(example);
  if (!platform::pumpMainLoopUntil([&w] { return w.view3d() != nullptr && w.view3d()->renderCount() > 0; }, 30000ms)) {
    state.SkipWithError("the example's 3D scene never rendered (no 3D engine?)");
    return;
  }
  w.settle();
  w.eval("var c = _creator, sky = 0;"
         "function nothing() {}"
         "function turnSky() { sky = (sky + 1) % 2; c.setSkybox(0, 0x1d2230 + sky); }"
         "function sameSky() { c.setSkybox(0, 0x1d2230); }"
         "var cover = {type: 'screen', _style: {backgroundColor: '#e8f4ea'}};");
  // Frames that ran their update (the baseline's) or rendered (the moving scene's).
  const auto updates = [&w] { return w.view3d()->updateCount(); };
  const auto renders = [&w] { return w.view3d()->renderCount(); };
  std::map<std::string, std::vector<Sample>> samples;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      // The quiet modes first, a second after the busy ones: what those left to do (the script
      // engine's collector threads) is not counted against them.
      runFor(1000);
      samples["idle"].push_back(measure(updates));
      w.eval("_creatorUI.routerPush(cover);");
      runFor(1000);  // the slide
      w.settle();
      samples["covered"].push_back(measure(updates));
      w.eval("_creatorUI.routerPop(0);");
      runFor(1000);
      w.eval("c.setEarlyUpdate(nothing);");
      runFor(300);
      samples["baseline"].push_back(measure(updates));
      w.eval("c.setEarlyUpdate(sameSky);");
      runFor(300);
      samples["rendering"].push_back(measure(renders));
      w.eval("c.setEarlyUpdate(turnSky);");
      runFor(300);
      samples["moving"].push_back(measure(renders));
      w.eval("c.setEarlyUpdate(null); c.setSkybox(0, 0x1d2230);");
      w.settle();
    }
  }
  report(state, samples, {"idle", "covered"}, "rendering");
}
BENCHMARK(BM_ExampleIdle)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
