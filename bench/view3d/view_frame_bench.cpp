// A 960 x 640 frame of the 3D view as the window runs it (clock tick, media copy, update, render,
// read-back into the shown frame, composition beneath a root) against the same scene rendered to
// the same headless swap chain without read-back, both waiting until the engine has run the
// frame. Rounds alternate; counters "ratio_min" and "ratio_median" are view time over render
// time across rounds (aim: <= 1.5), "view_fps" and "render_fps" the rates. Needs an X display.

#include "creator3d.h"
#include "engine/animation_manager.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "runtime/vantrel_engine.h"
#include "platform/view/compositor.h"
#include "platform/view/view.h"
#include "viewer/zoduvor_izodar.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

namespace pv = platform::view;
using Clock = std::chrono::steady_clock;

constexpr double kWidth = 960;
constexpr double kHeight = 640;
constexpr int kFramesPerRound = 10;
constexpr int kRounds = 9;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void BM_ViewFrame960x640AgainstRenderOnly(benchmark::State& state) {
  vantrel::VantrelEngine engine;
  engine.animationManager().stopDisplayLink();
  JSContextRef context = engine.currentContext();
  vantrel::evaluateScript(context,
                          "var c = _creator; c.createEngine(['capture']); var scene = c.createScene();"
                          "c.attachCameraToAR(scene, c.createEntity()); c.setSkybox(scene, 0x336699);"
                          "c.setLateUpdate(function (dt) {}); c.openScene(scene);");
  if (!creator3d::hasEngine()) {
    state.SkipWithError("no 3D engine (no X display?)");
    return;
  }
  auto root = pv::View::make(pv::Rect(0, 0, kWidth, kHeight));
  auto view = std::make_shared<vantrel::ZoduvorIZOdar>(engine, true);
  view->setFrame(root->bounds());
  root->addSubview(view);
  pv::Compositor compositor;
  compositor.setClearColor(pv::Color::white());
  int64_t time = view->madeAtMs();

  const auto viewRound = [&] {
    const auto start = Clock::now();
    for (int i = 0; i < kFramesPerRound; ++i) {
      view->drawFrame(time += 16, 200, 8);
      creator3d::finishPendingWork();
      benchmark::DoNotOptimize(compositor.compose(root->layer(), {kWidth, kHeight}));
    }
    return since(start);
  };
  // The view's swap chain is the current one: the same target, no read-back, no composition.
  const auto renderRound = [&] {
    const auto start = Clock::now();
    for (int i = 0; i < kFramesPerRound; ++i) {
      creator3d::updateFrame(time += 16);
      for (int attempt = 0; attempt < 200 && !creator3d::beginFrame(); ++attempt) {
      }
      creator3d::render(time);
      creator3d::finishPendingWork();
    }
    return since(start);
  };
  viewRound();
  renderRound();

  std::vector<double> ratios;
  double viewSeconds = 0, renderSeconds = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      const double r = renderRound();
      const double v = viewRound();
      renderSeconds += r;
      viewSeconds += v;
      ratios.push_back(v / r);
    }
  }
  if (view->image().width() != static_cast<int>(kWidth)) state.SkipWithError("the view showed no frame");
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
  const double frames = static_cast<double>(state.iterations()) * kRounds * kFramesPerRound;
  state.counters["view_fps"] = frames / viewSeconds;
  state.counters["render_fps"] = frames / renderSeconds;
  vantrel::evaluateScript(context, "c.closeScene();");
}
BENCHMARK(BM_ViewFrame960x640AgainstRenderOnly)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
