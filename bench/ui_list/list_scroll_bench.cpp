// Each iteration makes 100 wheel steps of 40 points (50 down, 50 up) over three screens in the
// offscreen 800 x 600 root, each step dispatched, flushed and composed: a virtual list of 10,000
// text rows, a list of 100 rows, and a scrollable holding only the 16 rows in view (its steps go
// down and up in turn). Counters: "ratio" = 10,000-row list over the scrollable (aim: at most
// 1.5); "size_ratio" = 10,000 rows over 100 rows (aim: at most 1.2).

#include "engine/script_world.h"
#include "runtime/vantrel_engine.h"
#include "engine_wiring.h"
#include "offscreen_root.h"
#include "platform/main_loop.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

namespace pv = platform::view;
using Clock = std::chrono::steady_clock;

constexpr int kStepsEachWay = 50;
constexpr double kStep = 40;

constexpr const char* kScreens = R"JS(
function row(i) {
  return {type: "view", _style: {height: 40, flexShrink: 0, paddingLeft: 12, justifyContent: "center",
                                 backgroundColor: i % 2 ? "#ffffff" : "#eef1f8"},
          children: [{type: "text", _text: "Row " + i + " of the list", _style: {fontSize: 16, color: "#202020"}}]};
}
globalThis.openList = function (count) {
  var keys = [], estimates = [];
  for (var i = 0; i < count; i++) { keys.push("r" + i); estimates.push(40); }
  var list = {type: "vlist", _keys: keys, _estimates: estimates, _style: {width: "100%", height: "100%"}};
  list._syncWindow = function (removed, added) {
    added.forEach(function (key) { _creatorUI.vlistMount(list, key, row(+key.slice(1))); });
  };
  _creatorUI.openScreen({type: "screen", _style: {width: "100%", height: "100%"}, children: [list]});
};
globalThis.openRows = function () {
  var rows = [];
  for (var i = 0; i < 16; i++) rows.push(row(i));
  _creatorUI.openScreen({type: "screen", _style: {width: "100%", height: "100%"},
                         children: [{type: "scrollable", _style: {width: "100%", height: "100%"}, children: rows}]});
};
)JS";

struct Bench {
  vantrel::VantrelEngine engine;
  std::unique_ptr<vantrel::OffscreenRoot> root;

  Bench() {
    wireEngine(engine);
    root = std::make_unique<vantrel::OffscreenRoot>(engine.creatorUI());
    engine.run(kScreens);
    settle();
  }
  void settle() {
    for (int i = 0; i < 4; ++i) platform::pumpMainLoop();
  }
  void open(const std::string& call) {
    vantrel::evaluateScript(engine.currentContext(), call);
    settle();
    root->compose();
  }
  void step(double dy) {
    root->events().dispatch(pv::Event::wheel({400, 300}, 0, dy));
    platform::pumpMainLoop();
    benchmark::DoNotOptimize(root->compose().pixel(400, 300));
  }
  // Seconds for the wheel steps over the screen on show.
  double scroll(bool alternate) {
    const auto start = Clock::now();
    for (int i = 0; i < 2 * kStepsEachWay; ++i) {
      const bool down = alternate ? i % 2 == 0 : i < kStepsEachWay;
      step(down ? kStep : -kStep);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
};

void BM_ListWheelStepsAgainstVisibleRows(benchmark::State& state) {
  static Bench bench;
  double large = 0, small = 0, rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench.open("openList(10000)");
    state.ResumeTiming();
    large += bench.scroll(false);
    state.PauseTiming();
    bench.open("openList(100)");
    state.ResumeTiming();
    small += bench.scroll(false);
    state.PauseTiming();
    bench.open("openRows()");
    state.ResumeTiming();
    rows += bench.scroll(true);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["list10000_ms"] = large / n * 1000;
  state.counters["list100_ms"] = small / n * 1000;
  state.counters["visible_rows_ms"] = rows / n * 1000;
  state.counters["ratio"] = rows > 0 ? large / rows : 0;
  state.counters["size_ratio"] = small > 0 ? large / small : 0;
}

}  // namespace

BENCHMARK(BM_ListWheelStepsAgainstVisibleRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);
