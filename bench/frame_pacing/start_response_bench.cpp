// How soon the application answers a user while the example's 3D scene starts (needs an X
// display with XTest; run under Xvfb). The application runs as a child process with the example
// named on its command line; each round starts it afresh, so every 3D start is the process's
// first (its GL stack loads and its shaders build then).
// - BM_BackOutDuringThe3DStart: "Back to the launcher" clicked (XTest) as soon as the example
//   prints that its 3D engine was made, while the first 3D frame is being built; the time from the
//   click to the launcher's "home screen shown" line. Baseline: the same click in the same
//   process's next round once the 3D band shows and the scene is at rest (its 3D view ran no frame
//   between two of the application's once-a-second frame count lines).
// - BM_CloseDuringThe3DStart: the window manager's close request at the same moment; the time
//   until the process has ended. Baseline: the same request once the 3D band shows.
// Counters "start_ms_{min,median,max}" and "baseline_ms_{min,median,max}" (milliseconds),
// "ratio_{min,median}" (start over baseline, round by round) and "lost" (requests not answered
// within 20 s: the launcher never came back, or the process never ended). VANTREL_BENCH_ROUNDS
// sets the rounds (default 5). Aims: a click or a close during the start takes effect within
// 0.5 s on a quiet machine and within 1 s on two busy cores, and none is lost.

#include "child_process.h"
#include "test_display.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using vantrel::testing::ChildProcess;
using vantrel::testing::TestDisplay;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr unsigned kToTheLauncherGrey = 0x8a8f9c;
constexpr unsigned kSky = 0x1d2230;  // the example's 3D band
constexpr auto kLost = 20s;

int rounds() {
  const char* wanted = std::getenv("VANTREL_BENCH_ROUNDS");
  const int n = wanted != nullptr ? std::atoi(wanted) : 0;
  return n > 0 ? n : 5;
}

// The centre of the widest run of rows showing the colour (the example's grey button).
std::optional<std::pair<int, int>> findColour(TestDisplay& display, Window window, unsigned rgb) {
  const std::optional<vantrel::testing::WindowPixels> shown = display.pixels(window);
  if (!shown) return std::nullopt;
  int top = -1, bottom = -1, left = 1 << 30, right = -1;
  for (int y = 0; y < shown->height; ++y) {
    for (int x = 0; x < shown->width; ++x) {
      if (shown->at(x, y) != rgb) continue;
      if (top < 0) top = y;
      bottom = y;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  if (right - left < 20 || bottom - top < 10) return std::nullopt;
  return std::make_pair((left + right) / 2, (top + bottom) / 2);
}

bool showsColour(TestDisplay& display, Window window, unsigned rgb) {
  const std::optional<vantrel::testing::WindowPixels> shown = display.pixels(window);
  if (!shown) return false;
  for (int y = shown->height - 1; y >= shown->height / 2; --y) {
    for (int x = 0; x < shown->width; x += 8) {
      if (shown->at(x, y) == rgb) return true;
    }
  }
  return false;
}

struct Round {
  std::optional<double> ms;  // none: lost
};

// Waits (at most `bound`) until the 3D scene sleeps: two frame count lines in a row with the same
// 3D updates and renders.
bool waitForTheSceneAtRest(ChildProcess& app, std::chrono::seconds bound) {
  std::string last;
  for (const auto deadline = Clock::now() + bound; Clock::now() < deadline;) {
    if (!app.waitForCount("[frames] ", app.count("[frames] ") + 1, 5s)) return false;
    const std::string counts = app.after("[frames] ");
    const size_t scene = counts.find(" updates3d ");
    if (scene == std::string::npos) return false;
    if (counts.substr(scene) == last) return true;
    last = counts.substr(scene);
  }
  return false;
}

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One process: the example opened from the command line, the request made while its 3D engine
// has just been made (`atStart`) or once its 3D band shows; how long until it took effect.
Round runOnce(TestDisplay& display, bool close, bool atStart) {
  ChildProcess app(VANTREL_APP_BINARY, {VANTREL_BUILT_RESOURCES "/examples/showcase/app.js"},
                   {"VANTREL_APP_RESOURCES=" VANTREL_BUILT_RESOURCES, "VANTREL_FRAME_COUNTS=1"});
  if (!app.waitForLine("[example] home screen shown", 60s)) return {};
  const std::optional<Window> window = display.windowOf(app.pid());
  if (!window) return {};
  std::optional<std::pair<int, int>> button;
  for (const auto deadline = Clock::now() + 20s; !button && Clock::now() < deadline;) {
    button = findColour(display, *window, kToTheLauncherGrey);
    if (!button) std::this_thread::sleep_for(50ms);
  }
  if (!button) return {};
  display.raise(*window);
  display.moveTo(*window, button->first, button->second);
  if (!app.waitForLine("Vantrel: createEngine took", 60s)) return {};
  if (!atStart) {
    for (const auto deadline = Clock::now() + 60s; !showsColour(display, *window, kSky);) {
      if (Clock::now() > deadline) return {};
      std::this_thread::sleep_for(50ms);
    }
    if (!waitForTheSceneAtRest(app, 60s)) return {};
  }
  const Clock::time_point start = Clock::now();
  if (close) {
    display.requestClose(*window);
    if (app.end(0, kLost) == ChildProcess::kRunning) return {};
  } else {
    display.press();
    std::this_thread::sleep_for(30ms);
    display.release();
    if (!app.waitForLine("[launcher] home screen shown", kLost)) return {};
  }
  return {millisecondsSince(start)};
}

void report(benchmark::State& state, const std::string& name, std::vector<double> values) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  state.counters[name + "_min"] = values.front();
  state.counters[name + "_median"] = values[values.size() / 2];
  if (name != "ratio") state.counters[name + "_max"] = values.back();
}

void measure(benchmark::State& state, bool close) {
  TestDisplay display;
  if (!display.open() || !display.hasXTest()) {
    state.SkipWithError("needs an X display with XTest");
    return;
  }
  std::vector<double> atStart, baseline, ratios;
  int lost = 0;
  for (auto _ : state) {
    for (int round = 0; round < rounds(); ++round) {
      const Round during = runOnce(display, close, true);
      const Round after = runOnce(display, close, false);
      if (during.ms) atStart.push_back(*during.ms);
      if (after.ms) baseline.push_back(*after.ms);
      lost += !during.ms + !after.ms;
      if (during.ms && after.ms) ratios.push_back(*during.ms / *after.ms);
    }
  }
  report(state, "start_ms", atStart);
  report(state, "baseline_ms", baseline);
  report(state, "ratio", ratios);
  state.counters["lost"] = lost;
}

void BM_BackOutDuringThe3DStart(benchmark::State& state) { measure(state, false); }
BENCHMARK(BM_BackOutDuringThe3DStart)->Unit(benchmark::kSecond)->Iterations(1);

void BM_CloseDuringThe3DStart(benchmark::State& state) { measure(state, true); }
BENCHMARK(BM_CloseDuringThe3DStart)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
