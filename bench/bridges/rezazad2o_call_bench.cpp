// The `_rezazad2o` bridge and the 2D view's frame against the plainest ways to do the same work:
// a script calling `setPosition` against a bare C-API function that converts the arguments and
// calls c2dSetPosition; `bulkSetPositions` of 10,000 entities against a C++ loop of
// c2dSetPosition; a 960 x 640 window frame of the 2D view (render, read-back, compose beneath a
// root) against c2dRenderGL alone on a target of that size (which only queues the GL work; the
// render with its read-back is reported beside it). Counters: "ratio" is the first time over the
// second per repetition; run with --benchmark_repetitions for min and median.

#include "c2d.h"
#include "engine/animation_manager.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "runtime/vantrel_engine.h"
#include "platform/view/compositor.h"
#include "platform/view/view.h"
#include "viewer/rezazad2o_view.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pv = platform::view;
using Clock = std::chrono::steady_clock;

// The number of setPosition calls in each timed script.
constexpr int kCallsPerLoop = 20000;
// Each bulkSetPositions call moves 10,000 entities and each script makes 20 calls, so one timed
// pass sets 200,000 positions.
constexpr int kBulkEntities = 10000;
constexpr int kBulkCallsPerLoop = 20;
constexpr double kFrameWidth = 960;
constexpr double kFrameHeight = 640;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double secondsOf(JSContextRef context, const std::string& code) {
  const auto start = Clock::now();
  benchmark::DoNotOptimize(vantrel::evaluateScript(context, code.c_str()));
  return since(start);
}

// Takes the entity, x and y. Fewer than three arguments makes it a no-op, and conversion
// exceptions are discarded.
JSValueRef bareSetPosition(JSContextRef context, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                           JSValueRef*) {
  if (count < 3) return JSValueMakeUndefined(context);
  c2dSetPosition(static_cast<int32_t>(JSValueToNumber(context, arguments[0], nullptr)),
                 static_cast<float>(JSValueToNumber(context, arguments[1], nullptr)),
                 static_cast<float>(JSValueToNumber(context, arguments[2], nullptr)));
  return JSValueMakeUndefined(context);
}

// An engine whose world has `_rezazad2o` and `bare.setPosition`.
struct World {
  // The display link is stopped before anything is installed, so measurements run with it stopped.
  World() {
    engine.animationManager().stopDisplayLink();
    installBare();
  }
  ~World() { JSClassRelease(setPositionClass); }
  // Wraps bareSetPosition in a function-only class and exposes an instance as `bare.setPosition`
  // on the current context's global object, beside the bridge's `_rezazad2o`.
  void installBare() {
    JSContextRef context = engine.currentContext();
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "BareSetPosition";
    definition.callAsFunction = bareSetPosition;
    setPositionClass = JSClassCreate(&definition);
    JSObjectRef bare = JSObjectMake(context, nullptr, nullptr);
    vantrel::setProperty(context, bare, "setPosition", JSObjectMake(context, setPositionClass, nullptr));
    vantrel::setProperty(context, vantrel::globalObject(context), "bare", bare);
  }

  vantrel::VantrelEngine engine;
  JSClassRef setPositionClass = nullptr;
};

// Both loops move the same entity e. Each script is run once untimed, then every iteration times
// bare and bridge back to back, so both totals count the same number of calls.
void BM_2DSetPosition(benchmark::State& state) {
  World world;
  JSContextRef context = world.engine.currentContext();
  vantrel::evaluateScript(context, "var e = _rezazad2o.createEntity();");
  const std::string loop = "(function (target) { for (var i = 0; i < " + std::to_string(kCallsPerLoop) +
                           "; i++) target.setPosition(e, i, 2); })";
  const std::string viaBridge = loop + "(_rezazad2o)";
  const std::string viaBare = loop + "(bare)";
  secondsOf(context, viaBridge);
  secondsOf(context, viaBare);
  double bridgeSeconds = 0;
  double bareSeconds = 0;
  for (auto _ : state) {
    bareSeconds += secondsOf(context, viaBare);
    bridgeSeconds += secondsOf(context, viaBridge);
  }
  const double calls = static_cast<double>(state.iterations()) * kCallsPerLoop;
  state.counters["bare_ns_per_call"] = bareSeconds / calls * 1e9;
  state.counters["bridge_ns_per_call"] = bridgeSeconds / calls * 1e9;
  state.counters["ratio"] = bridgeSeconds / bareSeconds;
}

void BM_2DBulkSetPositions10000(benchmark::State& state) {
  World world;
  JSContextRef context = world.engine.currentContext();
  // The entities are created from script, so the bridge receives an Int32Array of ids and an
  // interleaved Float32Array of positions: entity i goes to (i, -i), so ids[3] goes to (3, -3).
  vantrel::evaluateScript(context, ("var n = " + std::to_string(kBulkEntities) +
                                    "; var ids = new Int32Array(n), xy = new Float32Array(2 * n);"
                                    "for (var i = 0; i < n; i++) { ids[i] = _rezazad2o.createEntity();"
                                    " xy[2 * i] = i; xy[2 * i + 1] = -i; }")
                                       .c_str());
  // Each id is read back with its own evaluation, untimed, so the C++ loop moves the same entities
  // as the bridge, in the same order.
  const std::vector<int32_t> ids = [&] {
    std::vector<int32_t> out(kBulkEntities);
    for (int i = 0; i < kBulkEntities; ++i) {
      out[static_cast<size_t>(i)] = static_cast<int32_t>(
          JSValueToNumber(context, vantrel::evaluateScript(context, "ids[" + std::to_string(i) + "]"), nullptr));
    }
    return out;
  }();
  // The same interleaved layout as the script's xy, built in C++ so the loop reads no script
  // values.
  std::vector<float> xy(2 * kBulkEntities);
  for (int i = 0; i < kBulkEntities; ++i) {
    xy[2 * static_cast<size_t>(i)] = static_cast<float>(i);
    xy[2 * static_cast<size_t>(i) + 1] = static_cast<float>(-i);
  }
  const std::string viaBridge = "(function () { for (var k = 0; k < " + std::to_string(kBulkCallsPerLoop) +
                                "; k++) _rezazad2o.bulkSetPositions(ids, xy, n); })()";
  // ClobberMemory after each pass over the entities keeps the 20 passes, whose stores repeat the
  // same values, from being merged or dropped.
  const auto cLoop = [&] {
    const auto start = Clock::now();
    for (int k = 0; k < kBulkCallsPerLoop; ++k) {
      for (int i = 0; i < kBulkEntities; ++i) {
        c2dSetPosition(ids[static_cast<size_t>(i)], xy[2 * static_cast<size_t>(i)], xy[2 * static_cast<size_t>(i) + 1]);
      }
      benchmark::ClobberMemory();
    }
    return since(start);
  };
  // One untimed run of each path comes before the timed ones.
  secondsOf(context, viaBridge);
  cLoop();
  double bridgeSeconds = 0;
  double loopSeconds = 0;
  for (auto _ : state) {
    loopSeconds += cLoop();
    bridgeSeconds += secondsOf(context, viaBridge);
  }
  // The counters are per bulkSetPositions call, that is per 10,000 entities: 20 calls per
  // iteration, so 5 iterations divide by 100.
  const double calls = static_cast<double>(state.iterations()) * kBulkCallsPerLoop;
  state.counters["loop_us_per_10000"] = loopSeconds / calls * 1e6;
  state.counters["bridge_us_per_10000"] = bridgeSeconds / calls * 1e6;
  state.counters["ratio"] = bridgeSeconds / loopSeconds;
}

// A scene of 500 sprites of a 32 x 32 texture spread over the view.
void fillScene(JSContextRef context) {
  // One 32 x 32 surface is rasterized by the canvas and turned into a texture shared by all 500
  // sprites. Sprite i sits at ((i*37) mod 900 - 450, (i*53) mod 600 - 300), so sprite 10 is at
  // (-80, 230).
  vantrel::evaluateScript(
      context,
      "var scene = _rezazad2o.createScene(); _rezazad2o.sceneSetClearColor(scene, 0.1, 0.2, 0.3, 1);"
      "var surface = _creatorCanvas.rasterize(0, 32, 32, 1, new Float32Array([6, 0, 25, 0, 0, 32, 32]), 7, ['#ff8800']);"
      "var texture = _rezazad2o.createTextureFromCanvas(surface);"
      "for (var i = 0; i < 500; i++) { var e = _rezazad2o.createEntity(); _rezazad2o.addEntityToScene(scene, e);"
      " _rezazad2o.setSprite(e, texture); _rezazad2o.setSpriteSize(e, 32, 32);"
      " _rezazad2o.setPosition(e, (i * 37) % 900 - 450, (i * 53) % 600 - 300); }"
      "_rezazad2o.openScene(scene);");
}

void BM_2DWindowFrame960x640(benchmark::State& state) {
  World world;
  JSContextRef context = world.engine.currentContext();
  fillScene(context);
  // The view fills a root of the frame's size, so compose covers the whole 960 x 640 window.
  auto root = pv::View::make(pv::Rect(0, 0, kFrameWidth, kFrameHeight));
  auto view = std::make_shared<vantrel::Rezazad2OView>(world.engine);
  view->setFrame(root->bounds());
  root->addSubview(view);
  pv::Compositor compositor;
  compositor.setClearColor(pv::Color::white());
  // This is a separate target of the same size for the baseline; 0 means the renderer could not
  // create one, and the benchmark stops there.
  const int32_t target = c2dCreateTarget(static_cast<int32_t>(kFrameWidth), static_cast<int32_t>(kFrameHeight));
  if (target == 0) {
    state.SkipWithError("no GL: the 2D renderer cannot draw here");
    return;
  }
  // A shared clock that starts at 1000 ms and is advanced 16 ms by every measured call, so each
  // render gets a later time than the one before, whichever lambda makes it.
  double now = 1000;
  const auto windowFrame = [&] {
    const auto start = Clock::now();
    now += 16;
    view->drawFrame(now);
    benchmark::DoNotOptimize(compositor.compose(root->layer(), {kFrameWidth, kFrameHeight}));
    return since(start);
  };
  const auto renderOnly = [&] {
    const auto start = Clock::now();
    now += 16;
    c2dRenderGL(target, now);
    return since(start);
  };
  // The render with its read-back, which waits for the GL work that c2dRenderGL only queues.
  std::vector<uint8_t> pixels(static_cast<size_t>(kFrameWidth * kFrameHeight * 4));
  const auto renderAndRead = [&] {
    const auto start = Clock::now();
    now += 16;
    c2dRenderGL(target, now);
    c2dReadTarget(target, pixels.data(), static_cast<int64_t>(pixels.size()));
    return since(start);
  };
  // Three untimed rounds of all three measurements come before timing starts.
  for (int i = 0; i < 3; ++i) {
    windowFrame();
    renderOnly();
    renderAndRead();
  }
  double frameSeconds = 0;
  double renderSeconds = 0;
  double readSeconds = 0;
  // The order is render, unmeasured read-back, render with read-back, then window frame. Each
  // measurement starts with no GL work left queued by the one before, except the window frame,
  // which follows a read-back.
  for (auto _ : state) {
    renderSeconds += renderOnly();
    // Unmeasured: the queued work of that render must not land in the next measurement.
    c2dReadTarget(target, pixels.data(), static_cast<int64_t>(pixels.size()));
    readSeconds += renderAndRead();
    frameSeconds += windowFrame();
  }
  c2dDestroyTarget(target);
  // Milliseconds per frame. For example, a 4 ms window frame against a 1 ms render gives a ratio
  // of 4.
  const double frames = static_cast<double>(state.iterations());
  state.counters["render_ms"] = renderSeconds / frames * 1e3;
  state.counters["render_readback_ms"] = readSeconds / frames * 1e3;
  state.counters["window_frame_ms"] = frameSeconds / frames * 1e3;
  state.counters["ratio"] = frameSeconds / renderSeconds;
  state.counters["ratio_to_render_readback"] = frameSeconds / readSeconds;
}

BENCHMARK(BM_2DSetPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_2DBulkSetPositions10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_2DWindowFrame960x640)->Unit(benchmark::kMillisecond);

}  // namespace
