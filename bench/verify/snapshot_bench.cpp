// The self-test's snapshotUI of its 800 x 600 container (render, count, PNG) against the view
// layer's renderViewToPng of the same tree, in the same run: the two alternate, and the ratio
// of each pair's times gives min and median. Needs a display for the engine's graphics; run
// under Xvfb.

#include "runtime/vantrel_engine.h"
#include "platform/main_loop.h"
#include "platform/view/png.h"
#include "self_test.h"
#include "ui/hosting/window_content_host.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace pv = platform::view;
using Clock = std::chrono::steady_clock;

// A screen of the kind the self-test bundle shows: texts, an input, a list and a button.
const char* const kScreen = R"JS(
var ui = _creatorUI;
function text(v) { return {type: "text", _text: v, _style: {fontSize: 16, color: "#1d2230"}}; }
var rows = [];
for (var i = 0; i < 20; i++) rows.push({type: "view", _style: {height: 36, flexShrink: 0, paddingLeft: 10,
  justifyContent: "center", backgroundColor: i % 2 ? "#ffffff" : "#e3e8f2"}, children: [text("Row " + i)]});
ui.openScreen({type: "screen", _style: {backgroundColor: "#f4f5f7", padding: 24}, children: [
  text("Vantrel self-test"),
  {type: "input", _style: {width: 320, height: 36, marginTop: 12}},
  {type: "scrollable", _style: {width: 320, height: 240, marginTop: 12, flexShrink: 0}, children: rows},
  {type: "button", _style: {backgroundColor: "#2f6fed", padding: 12, marginTop: 12}, children: [text("Next")]}]});
)JS";

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void BM_SnapshotUIAgainstRenderViewToPng(benchmark::State& state) {
  vantrel::VantrelEngine engine;
  SelfTest test(engine, {}, {}, false);
  test.createContainer();
  engine.run(kScreen);
  test.container().content().layoutScreen();
  SelfTest::pumpRunLoop(0.2);
  gchar* made = g_dir_make_tmp("vantrel-bench-XXXXXX", nullptr);
  const std::filesystem::path folder = made;
  g_free(made);
  const std::string mine = (folder / "snapshot.png").string();
  const std::string theirs = (folder / "render.png").string();

  // Argument 1: the whole container is damaged before every snapshot, so the compositor redraws
  // all of it as after a screen change; 0: an unchanged tree, as between two settles.
  const bool redrawAll = state.range(0) != 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    if (redrawAll) test.container().root().layer().setNeedsDisplay();
    const auto a = Clock::now();
    benchmark::DoNotOptimize(test.snapshotUI(mine));
    const double snapshot = seconds(a);
    const auto b = Clock::now();
    benchmark::DoNotOptimize(pv::renderViewToPng(test.container().root(), {SelfTest::kWidth, SelfTest::kHeight}, theirs,
                                                 1.0, pv::Color::white()));
    const double render = seconds(b);
    ratios.push_back(snapshot / render);
  }
  std::sort(ratios.begin(), ratios.end());
  if (!ratios.empty()) {
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    std::printf("snapshotUI (%s) / renderViewToPng: min %.3f, median %.3f over %zu pairs\n",
                redrawAll ? "whole redraw" : "unchanged tree", ratios.front(), ratios[ratios.size() / 2], ratios.size());
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_SnapshotUIAgainstRenderViewToPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
