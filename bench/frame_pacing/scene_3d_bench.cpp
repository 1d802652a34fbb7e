// CPU time of the 3D view in a 960 x 640 window (needs an X display; run under Xvfb), per second
// of wall time, all threads of the process (the engine's and the software renderer's included),
// each against the same lit scene rendering every frame (its update sets the cube's pose to
// what it already is: a change by count, the same picture), measured in
// the same run with rounds alternating:
// - static: the scene left alone (aim: <= 0.05 of rendering every frame);
// - covered: the scene turning, under an opaque screen (aim: <= 0.05);
// - moving: the cube turning at every frame, rendered every frame (aim: <= 1.05).
// Counters "<mode>_min" and "<mode>_median" are the ratios over the rounds; "every_frame_cpu" the
// baseline's CPU seconds per second.

#include "engine/script_world.h"
#include "runtime/vantrel_engine.h"
#include "platform/view/window.h"
#include "services/resources/vantrel_resources.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"
#include "viewer/zoduvor_izodar.h"

#include "creator3d.h"

#include "main_loop_wait.h"

#include <benchmark/benchmark.h>
#include <glib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pv = platform::view;

constexpr int kRounds = 5;
constexpr unsigned kRoundMs = 2000;

using vantrel::testing::runFor;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

constexpr const char* kScene =
    "var c = _creator; c.createEngine([]);"
    "var scene = c.createScene(); c.attachCameraToAR(scene, c.createEntity());"
    "c.setCameraProjection(scene, 60, 0.1, 100); c.setSkybox(scene, 0x1d2230);"
    "var sun = c.createEntity(); c.createSunLight(sun, -0.2, -0.8, -1, 100000, 0xffffff, 0);"
    "c.addEntityToScene(scene, sun); c.setDefaultIbl(scene, 30000);"
    "var lit = c.createMaterial(_creatorUtils.fetchLocal('test_lit.filamat'));"
    "c.setUniformRgb(lit, 'baseColor', 0xf28c28);"
    "var cube = c.createEntity();"
    "c.setMesh(cube, lit, new Float32Array([-1,-1,1, 1,-1,1, 1,1,1, -1,1,1, -1,-1,-1, 1,-1,-1, 1,1,-1, -1,1,-1]),"
    "          new Float32Array([-1,-1,1, 1,-1,1, 1,1,1, -1,1,1, -1,-1,-1, 1,-1,-1, 1,1,-1, -1,1,-1]),"
    "          new Uint16Array([0,1,2, 0,2,3, 1,5,6, 1,6,2, 5,4,7, 5,7,6, 4,0,3, 4,3,7, 3,2,6, 3,6,7, 4,5,1, 4,1,0]),"
    "          new Float32Array(16), 0);"
    "c.setPosition(cube, 0, 0, -6); c.addEntityToScene(scene, cube);"
    "var yaw = 30; c.setEulerAngles(cube, 20, yaw, 0, 1);"
    "var mode = 'static';"
    "c.setEarlyUpdate(function (dt) {"
    "  if (mode === 'every frame') c.setEulerAngles(cube, 20, yaw, 0, 1);"
    "  if (mode === 'moving' || mode === 'covered') { yaw = (yaw + 30 * dt) % 360; c.setEulerAngles(cube, 20, yaw, 0, 1); }"
    "});"
    "c.openScene(scene);";

void BM_Scene3DCpuAgainstRenderingEveryFrame(benchmark::State& state) {
  vantrel::VantrelResources::registerFolder(VANTREL_TEST_RESOURCES);  // the cube's material
  if (!vantrel::VantrelResources::localAsset("test_lit.filamat")) {
    state.SkipWithError("no test_lit.filamat in " VANTREL_TEST_RESOURCES);
    return;
  }
  vantrel::VantrelEngine engine;
  std::unique_ptr<pv::Window> window = pv::Window::open({"3D frames", 960, 640, false, pv::Color::white()});
  if (!window) {
    state.SkipWithError("no window (no X display?)");
    return;
  }
  auto container = pv::View::make(window->contentView()->bounds());
  window->contentView()->addSubview(container);
  auto host = std::make_shared<vantrel::WindowContentHost>(container, engine.creatorUI().weak_from_this());
  host->setSceneViewFactories([&engine] { return std::make_shared<vantrel::ZoduvorIZOdar>(engine, true); },
                              [] { return std::shared_ptr<pv::View>(); });
  vantrel::WindowContentHost::installHooks(host, engine.creatorUI());
  host->layoutScreen();
  JSContextRef context = engine.currentContext();
  const auto eval = [context](const std::string& code) { vantrel::evaluateScript(context, code); };
  eval(kScene);
  if (!creator3d::hasEngine() || host->glView() == nullptr) {
    state.SkipWithError("no 3D engine (no X display?)");
    return;
  }
  // The screen over the scene, shown only for the covered rounds.
  eval("var cover = {type: 'screen', _style: {width: '100%', height: '100%', backgroundColor: '#ffffff'}};");
  runFor(1000);

  const std::vector<std::string> modes = {"every frame", "static", "covered", "moving"};
  std::map<std::string, std::vector<double>> cpu;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      for (const std::string& mode : modes) {
        eval("mode = '" + mode + "';");
        if (mode == "covered") eval("_creatorUI.openScreen(cover);");
        runFor(300);  // settled: the slide and the last renders are over
        const double from = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        runFor(kRoundMs);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu[mode].push_back((cpuSeconds() - from) / wall);
        if (mode == "covered") eval("_creatorUI.closeScreen();");
      }
    }
  }
  const std::vector<double>& baseline = cpu["every frame"];
  for (const std::string& mode : {std::string("static"), std::string("covered"), std::string("moving")}) {
    std::vector<double> ratios;
    for (size_t i = 0; i < baseline.size(); ++i) ratios.push_back(cpu[mode][i] / baseline[i]);
    std::sort(ratios.begin(), ratios.end());
    state.counters[mode + "_min"] = ratios.front();
    state.counters[mode + "_median"] = ratios[ratios.size() / 2];
  }
  std::vector<double> sorted = baseline;
  std::sort(sorted.begin(), sorted.end());
  state.counters["every_frame_cpu"] = sorted[sorted.size() / 2];
  eval("c.closeScene();");
  host.reset();
  container.reset();
  window.reset();
}
BENCHMARK(BM_Scene3DCpuAgainstRenderingEveryFrame)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
