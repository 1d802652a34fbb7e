// A script calling a bridge method made with ScriptClass, against the same call to a function made
// directly with the C API. Both convert one number argument and return a number; each benchmark
// iteration times the loops, and the counter "ratio" is helper time over bare time (aim: <= 1.3).
// "ratio_call_only" calls the helper's method through a reference taken once, which leaves out
// the property lookup on the wrapper object (a class with a property hook, which the script
// engine cannot cache).

#include "engine/script_class.h"
#include "engine/script_value.h"
#include "engine/script_world.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kCallsPerLoop = 20000;

struct Counter {
  double total = 0;
};

JSValueRef bareAdd(JSContextRef context, JSObjectRef function, JSObjectRef /*thisObject*/, size_t count,
                   const JSValueRef arguments[], JSValueRef* /*exception*/) {
  auto* counter = static_cast<Counter*>(JSObjectGetPrivate(function));
  const double value = count > 0 ? JSValueToNumber(context, arguments[0], nullptr) : 0;
  if (counter != nullptr) counter->total += value;
  return JSValueMakeNumber(context, value + 1);
}

double secondsOf(JSContextRef context, const char* code) {
  const auto start = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(vantrel::evaluateScript(context, code));
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_BridgeCallAgainstBareFunction(benchmark::State& state) {
  JSGlobalContextRef context = vantrel::newScriptContext();
  Counter counter;

  vantrel::ScriptClass<Counter> bridgeClass{"Bench"};
  bridgeClass.method("add", [](Counter& native, const vantrel::ScriptCall& call) {
    const double value = call.number(0);
    native.total += value;
    return call.result(value + 1);
  });
  JSObjectRef global = vantrel::globalObject(context);
  vantrel::setProperty(context, global, "bridge", bridgeClass.wrap(context, counter));

  JSClassDefinition definition = kJSClassDefinitionEmpty;
  definition.className = "BareFunction";
  definition.callAsFunction = bareAdd;
  JSClassRef bareClass = JSClassCreate(&definition);
  JSObjectRef holder = JSObjectMake(context, nullptr, nullptr);
  vantrel::setProperty(context, holder, "add", JSObjectMake(context, bareClass, &counter));
  vantrel::setProperty(context, global, "bare", holder);

  const std::string loop = "(function (target) { var s = 0; for (var i = 0; i < " + std::to_string(kCallsPerLoop) +
                           "; i++) s += target.add(i); return s; })";
  const std::string bridgeLoop = loop + "(bridge)";
  const std::string bareLoop = loop + "(bare)";
  const std::string callOnlyLoop = "(function (add) { var s = 0; for (var i = 0; i < " + std::to_string(kCallsPerLoop) +
                                   "; i++) s += add(i); return s; })(bridge.add)";
  const std::string bareCallOnlyLoop = "(function (add) { var s = 0; for (var i = 0; i < " +
                                       std::to_string(kCallsPerLoop) + "; i++) s += add(i); return s; })(bare.add)";
  // Warm both paths up before measuring.
  secondsOf(context, bridgeLoop.c_str());
  secondsOf(context, bareLoop.c_str());
  secondsOf(context, callOnlyLoop.c_str());
  secondsOf(context, bareCallOnlyLoop.c_str());

  double bridgeSeconds = 0;
  double bareSeconds = 0;
  double callOnlySeconds = 0;
  double bareCallOnlySeconds = 0;
  for (auto _ : state) {
    bareSeconds += secondsOf(context, bareLoop.c_str());
    bridgeSeconds += secondsOf(context, bridgeLoop.c_str());
    bareCallOnlySeconds += secondsOf(context, bareCallOnlyLoop.c_str());
    callOnlySeconds += secondsOf(context, callOnlyLoop.c_str());
  }
  const double calls = static_cast<double>(state.iterations()) * kCallsPerLoop;
  state.counters["bare_ns_per_call"] = bareSeconds / calls * 1e9;
  state.counters["bridge_ns_per_call"] = bridgeSeconds / calls * 1e9;
  state.counters["ratio"] = bridgeSeconds / bareSeconds;
  state.counters["ratio_call_only"] = callOnlySeconds / bareCallOnlySeconds;

  JSClassRelease(bareClass);
  JSGlobalContextRelease(context);
}
BENCHMARK(BM_BridgeCallAgainstBareFunction)->Unit(benchmark::kMillisecond);

}  // namespace
