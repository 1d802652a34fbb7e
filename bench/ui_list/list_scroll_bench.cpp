// Each iteration makes 100 wheel steps of 40 points (50 down, 50 up) over three screens in the
// offscreen 800 x 600 root, each step dispatched, flushed and composed: a virtual list of 10,000
// text rows, a list of 100 rows, and a scrollable holding only the 16 rows in view (its steps go
// down and up in turn). Counters: "ratio" = 10,000-row list over the scrollable (aim: at most
// 1.5); "size_ratio" = 10,000 rows over 100 rows (aim: at most 1.2).
// A second benchmark moves both edges of the window at every step: a list of 100,000 rows,
// scrolled first to its middle, goes 100 steps down, so that each step mounts a row at the bottom
// edge and unmounts one at the top; "ratio" = those steps over the 100-row list's.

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
globalThis.rowsAdded = 0;
globalThis.rowsRemoved = 0;
globalThis.openList = function (count, scrollTo) {
  var keys = [], estimates = [];
  for (var i = 0; i < count; i++) { keys.push("r" + i); estimates.push(40); }
  var list = {type: "vlist", _keys: keys, _estimates: estimates, _style: {width: "100%", height: "100%"}};
  list._syncWindow = function (removed, added) {
    rowsAdded += added.length;
    rowsRemoved += removed.length;
    added.forEach(function (key) { _creatorUI.vlistMount(list, key, row(+key.slice(1))); });
  };
  _creatorUI.openScreen({type: "screen", _style: {width: "100%", height: "100%"}, children: [list]});
  if (scrollTo) _creatorUI.command(list, "scrollTo", scrollTo);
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
  // Seconds for as many steps, all down.
  double scrollDown() {
    const auto start = Clock::now();
    for (int i = 0; i < 2 * kStepsEachWay; ++i) step(kStep);
    return std::chrono::duration<double>(Clock::now() - start).count();
  }
  double number(const char* expression) {
    return JSValueToNumber(engine.currentContext(), vantrel::evaluateScript(engine.currentContext(), expression),
                           nullptr);
  }
};

// One engine for both benchmarks.
Bench& sharedBench() {
  static Bench bench;
  return bench;
}

// One function per screen, so that an instruction counter can count each on its own
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='scrollLongList*').
[[gnu::noipa]] double scrollLongList(Bench& bench) { return bench.scroll(false); }
[[gnu::noipa]] double scrollShortList(Bench& bench) { return bench.scroll(false); }
[[gnu::noipa]] double scrollVisibleRows(Bench& bench) { return bench.scroll(true); }
[[gnu::noipa]] double slideLongList(Bench& bench) { return bench.scrollDown(); }

void BM_ListWheelStepsAgainstVisibleRows(benchmark::State& state) {
  Bench& bench = sharedBench();
  double large = 0, small = 0, rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench.open("openList(10000)");
    state.ResumeTiming();
    large += scrollLongList(bench);
    state.PauseTiming();
    bench.open("openList(100)");
    state.ResumeTiming();
    small += scrollShortList(bench);
    state.PauseTiming();
    bench.open("openRows()");
    state.ResumeTiming();
    rows += scrollVisibleRows(bench);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["list10000_ms"] = large / n * 1000;
  state.counters["list100_ms"] = small / n * 1000;
  state.counters["visible_rows_ms"] = rows / n * 1000;
  state.counters["ratio"] = rows > 0 ? large / rows : 0;
  state.counters["size_ratio"] = small > 0 ? large / small : 0;
}

// Deep in the list the overscan never reaches either end, so both edges of the window move.
void BM_ListWindowSlidesAgainstShortList(benchmark::State& state) {
  Bench& bench = sharedBench();
  double large = 0, small = 0, added = 0, removed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench.open("openList(100000, 2000000)");
    const double addedBefore = bench.number("rowsAdded"), removedBefore = bench.number("rowsRemoved");
    state.ResumeTiming();
    large += slideLongList(bench);
    state.PauseTiming();
    added += bench.number("rowsAdded") - addedBefore;
    removed += bench.number("rowsRemoved") - removedBefore;
    bench.open("openList(100)");
    state.ResumeTiming();
    small += scrollShortList(bench);
  }
  const double n = static_cast<double>(state.iterations());
  const double steps = n * 2 * kStepsEachWay;
  state.counters["list100000_ms"] = large / n * 1000;
  state.counters["list100_ms"] = small / n * 1000;
  state.counters["ratio"] = small > 0 ? large / small : 0;
  // Both 1 when every step moves both edges by one row.
  state.counters["added_per_step"] = added / steps;
  state.counters["removed_per_step"] = removed / steps;
}

}  // namespace

BENCHMARK(BM_ListWheelStepsAgainstVisibleRows)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ListWindowSlidesAgainstShortList)->Unit(benchmark::kMillisecond)->MinTime(2.0);
