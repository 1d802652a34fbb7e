// A world swap to a 1 MB project script (fresh world, globals, evaluation, release of the old
// world) against evaluating the same script in a fresh bare context. The counter "ratio" is swap
// time over bare evaluation time.

#include "engine/animation_manager.h"
#include "engine/script_world.h"
#include "runtime/vantrel_engine.h"
#include "platform/main_loop.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

// About 1 MB of ordinary script: functions, objects and a little top-level work.
std::string megabyteScript() {
  std::string code;
  code.reserve(1 << 20);
  for (int i = 0; code.size() < (1u << 20); ++i) {
    const std::string n = std::to_string(i);
    code += "function helper" + n + "(a, b) { var t = { id: " + n + ", name: 'item" + n +
            "', values: [a, b, a + b] }; return t.values.reduce(function (x, y) { return x + y; }, 0); }\n";
    if (i % 64 == 0) code += "var total" + n + " = helper" + n + "(" + n + ", 2);\n";
  }
  return code;
}

void settle() {
  for (int i = 0; i < 10; ++i) platform::pumpMainLoop();
}

void BM_WorldSwapAgainstFreshContext(benchmark::State& state) {
  const std::string code = megabyteScript();
  vantrel::VantrelEngine engine;
  engine.animationManager().stopDisplayLink();
  engine.run("var boot = true;");

  double swapSeconds = 0;
  double bareSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    JSGlobalContextRef bare = vantrel::newScriptContext();
    benchmark::DoNotOptimize(vantrel::evaluateScript(bare, code));
    JSGlobalContextRelease(bare);
    bareSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    start = std::chrono::steady_clock::now();
    engine.openProject(code, std::nullopt, vantrel::LaunchUrlChange::keep(), engine.currentContext(), {});
    swapSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    settle();  // lets the dropped world go outside the timed span, as the main loop would
  }
  state.counters["bare_ms"] = bareSeconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["swap_ms"] = swapSeconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["ratio"] = swapSeconds / bareSeconds;
  state.counters["script_bytes"] = static_cast<double>(code.size());
}
BENCHMARK(BM_WorldSwapAgainstFreshContext)->Unit(benchmark::kMillisecond);

}  // namespace
