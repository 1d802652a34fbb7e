// A script value handed to a plug-in (jsonOfScriptValue) against the plainest way to get the
// same JSON: the engine's JSON.stringify and parsing its text. Both run inside a native function
// that the script calls, as a plug-in call does, so that the engine's lock is held throughout.
// Three shapes: 20,000 small objects, an array of 200,000 numbers, and objects shared along 2^14
// paths. The counter "ratio" is the conversion's time over the baseline's, per repetition; run
// with --benchmark_repetitions for min and median.

#include "engine/script_value.h"
#include "engine/script_value_json.h"
#include "engine/script_world.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Converts its first argument: through JSON.stringify and a parse when the second is true, else
// as a plug-in's value.
JSValueRef convertValue(JSContextRef context, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                        JSValueRef*) {
  if (count < 2) return nullptr;
  if (JSValueToBoolean(context, arguments[1])) {
    JSStringRef text = JSValueCreateJSONString(context, arguments[0], 0, nullptr);
    benchmark::DoNotOptimize(nlohmann::json::parse(vantrel::toUtf8(text)));
    JSStringRelease(text);
  } else {
    benchmark::DoNotOptimize(vantrel::jsonOfScriptValue(context, arguments[0]));
  }
  return JSValueMakeUndefined(context);
}

void compare(benchmark::State& state, const char* code) {
  JSGlobalContextRef world = vantrel::newScriptContext();
  JSValueRef value = vantrel::evaluateScript(world, code);
  JSValueProtect(world, value);
  JSObjectRef convert = JSObjectMakeFunctionWithCallback(world, nullptr, convertValue);
  JSValueProtect(world, convert);
  const auto call = [&](bool baseline) {
    const JSValueRef arguments[] = {value, JSValueMakeBoolean(world, baseline)};
    const auto start = Clock::now();
    JSObjectCallAsFunction(world, convert, nullptr, 2, arguments, nullptr);
    return since(start);
  };
  double converted = 0;
  double baseline = 0;
  for (auto _ : state) {
    baseline += call(true);
    converted += call(false);
  }
  JSValueUnprotect(world, convert);
  JSValueUnprotect(world, value);
  JSGlobalContextRelease(world);
  const auto runs = static_cast<double>(state.iterations());
  state.counters["baseline_ms"] = baseline / runs * 1e3;
  state.counters["converted_ms"] = converted / runs * 1e3;
  state.counters["ratio"] = converted / baseline;
}

void BM_SmallObjects(benchmark::State& state) {
  compare(state, "var v = []; for (var i = 0; i < 20000; i++) v.push({x: i, y: 'item ' + i, z: [i, i / 2]}); v");
}
void BM_Numbers(benchmark::State& state) {
  compare(state, "var v = []; for (var i = 0; i < 200000; i++) v.push(i * 1.5); v");
}
void BM_SharedObjects(benchmark::State& state) {
  compare(state, "var v = 1; for (var i = 0; i < 14; i++) v = {a: v, b: v}; v");
}
BENCHMARK(BM_SmallObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Numbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SharedObjects)->Unit(benchmark::kMillisecond);

}  // namespace
