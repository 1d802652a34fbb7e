// A script calling `_creator.setPosition` and `_creator.getWorldMatrix` (on the deepest entity of
// a chain of 8) against the same calls to functions made directly with the C API that convert
// the arguments the plainest way and call the same 3D-layer function. Counters: "ratio" is
// bridge time over bare time per repetition; run with --benchmark_repetitions for min and median.

#include "creator3d.h"
#include "creator_bench_world.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "engine/typed_array.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

// The number of calls each timed script makes; the per-call counters divide the totals by this
// times the iteration count.
constexpr int kCallsPerLoop = 20000;

// The plainest form of the bridge's setPosition. Fewer than four arguments makes it a no-op. Each
// argument goes through JSValueToNumber with its exception discarded, then is cast to the 3D
// layer's types.
JSValueRef bareSetPosition(JSContextRef context, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                           JSValueRef*) {
  if (count < 4) return JSValueMakeUndefined(context);
  creator3d::setPosition(static_cast<uint32_t>(JSValueToNumber(context, arguments[0], nullptr)),
                         static_cast<float>(JSValueToNumber(context, arguments[1], nullptr)),
                         static_cast<float>(JSValueToNumber(context, arguments[2], nullptr)),
                         static_cast<float>(JSValueToNumber(context, arguments[3], nullptr)));
  return JSValueMakeUndefined(context);
}

JSValueRef bareGetWorldMatrix(JSContextRef context, JSObjectRef, JSObjectRef, size_t count,
                              const JSValueRef arguments[], JSValueRef*) {
  if (count < 2) return JSValueMakeUndefined(context);
  // The second argument must be something the helper can give a float pointer for; when it returns
  // null, nothing is written and the call still returns undefined.
  float* out = vantrel::getArrayPtr<float>(context, arguments[1]);
  if (out != nullptr) creator3d::getWorldMatrix(static_cast<uint32_t>(JSValueToNumber(context, arguments[0], nullptr)), out);
  return JSValueMakeUndefined(context);
}

// The wall-clock seconds of one evaluation, conversion of the source included; DoNotOptimize keeps
// the script's result in use.
double secondsOf(JSContextRef context, const std::string& code) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(vantrel::evaluateScript(context, code.c_str()));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The bridge's world with "bare" beside `_creator`, and a chain of 8 entities.
struct World : CreatorBenchWorld {
  // Installs a global `bare` whose two methods are instances of function-only classes. The script
  // then builds the chain: entity i is parented to entity i-1 and placed at x = i, so the leaf's
  // world matrix passes through 8 levels.
  World() {
    JSObjectRef global = vantrel::globalObject(context);
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "BareSetPosition";
    definition.callAsFunction = bareSetPosition;
    setPositionClass = JSClassCreate(&definition);
    definition.className = "BareGetWorldMatrix";
    definition.callAsFunction = bareGetWorldMatrix;
    worldMatrixClass = JSClassCreate(&definition);
    JSObjectRef bare = JSObjectMake(context, nullptr, nullptr);
    vantrel::setProperty(context, bare, "setPosition", JSObjectMake(context, setPositionClass, nullptr));
    vantrel::setProperty(context, bare, "getWorldMatrix", JSObjectMake(context, worldMatrixClass, nullptr));
    vantrel::setProperty(context, global, "bare", bare);
    vantrel::evaluateScript(context,
                            "_creator.createEngine(null); var chain = [_creator.createEntity()];"
                            "for (var i = 1; i < 8; i++) { var e = _creator.createEntity();"
                            " _creator.setParent(e, chain[i - 1], false); _creator.setPosition(e, i, 0, 0); chain.push(e); }"
                            "var leaf = chain[7]; var out = new Float32Array(16);");
  }
  // Releases the two class references created in the constructor.
  ~World() {
    JSClassRelease(setPositionClass);
    JSClassRelease(worldMatrixClass);
  }

  JSClassRef setPositionClass = nullptr;
  JSClassRef worldMatrixClass = nullptr;
};

// Each script is run once untimed, so first-run costs stay out of the totals. Each iteration then
// times the bare loop and the bridge loop back to back, so both totals cover the same number of
// calls.
void compare(benchmark::State& state, const std::string& body) {
  World world;
  // The body is placed inside a function that takes the target, so the bridge and the bare run
  // identical text and differ only in the object passed.
  const std::string loop = "(function (target) { for (var i = 0; i < " + std::to_string(kCallsPerLoop) + "; i++) " +
                           body + "; })";
  const std::string viaBridge = loop + "(_creator)";
  const std::string viaBare = loop + "(bare)";
  secondsOf(world.context, viaBridge);
  secondsOf(world.context, viaBare);
  double bridgeSeconds = 0;
  double bareSeconds = 0;
  for (auto _ : state) {
    bareSeconds += secondsOf(world.context, viaBare);
    bridgeSeconds += secondsOf(world.context, viaBridge);
  }
  const double calls = static_cast<double>(state.iterations()) * kCallsPerLoop;
  state.counters["bare_ns_per_call"] = bareSeconds / calls * 1e9;
  state.counters["bridge_ns_per_call"] = bridgeSeconds / calls * 1e9;
  // For example, 0.006 s of bridge against 0.004 s of bare gives 1.5.
  state.counters["ratio"] = bridgeSeconds / bareSeconds;
}

void BM_SetPosition(benchmark::State& state) { compare(state, "target.setPosition(leaf, i, 2, 3)"); }
void BM_GetWorldMatrixDepth8(benchmark::State& state) { compare(state, "target.getWorldMatrix(leaf, out)"); }

BENCHMARK(BM_SetPosition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetWorldMatrixDepth8)->Unit(benchmark::kMillisecond);

}  // namespace
