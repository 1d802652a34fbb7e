// A script value handed to a plug-in (jsonOfScriptValue, as callNativeView converts its
// arguments) against the engine's own round trip of the same value, JSON.parse(JSON.stringify(v)),
// in the same run. Both are called from native code into the world, as a plug-in call is.
//
// Shapes: 100,000 small objects, 1,000,000 numbers, 200,000 strings, a tree of pairs 21 deep
// (t(k) = [t(k-1), t(k-1)], one array per level, 12.6 MB of JSON), the same tree built of
// 2^22 - 1 arrays none of which is shared, and two values just under the 16 MiB bound: the tree
// of pairs with a longer leaf and 330,000 small objects (16.6 MB).
//
// Counters: "ratio_min" and "ratio_median" of the conversion's CPU time over the round trip's,
// over kRounds rounds each timing both ("wall_ratio_*" the same on the clock); "converted_ms" and
// "round_trip_ms" their median CPU times; "dropped_ms" how long dropping the plug-in's value takes
// afterwards (the round trip's is left to the collector); "value_mib" what the built value holds,
// and "peak_mib" and "round_trip_peak_mib" how far each one's peak resident memory rises above
// that, each measured once in a child process of its own (the plug-in's value dropped within);
// "json_mib" the length of the value's JSON text.

#include "engine/script_value.h"
#include "engine/script_value_json.h"
#include "engine/script_world.h"

#include <benchmark/benchmark.h>

#include "child_figures.h"

#include <malloc.h>
#include <time.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 7;
constexpr const char* kMemoryChild = "--value-memory-child";
constexpr const char* kProfileChild = "--value-profile";  // <shape> <converted|round-trip> <calls>

struct Shape {
  const char* name;
  const char* code;  // leaves the value in `v`
};

const Shape kShapes[] = {
    {"SmallObjects", "var v = []; for (var i = 0; i < 100000; i++) v.push({x: i, y: 'item ' + i, z: [i, i / 2]});"},
    {"Numbers", "var v = []; for (var i = 0; i < 1000000; i++) v.push(i * 1.5);"},
    {"Strings", "var v = []; for (var i = 0; i < 200000; i++) v.push('text number ' + i + ' of the list');"},
    {"TreeOfPairs", "function t(k) { if (k === 0) return 0.5; var c = t(k - 1); return [c, c]; } var v = t(21);"},
    // The same tree made of 2^22 - 1 arrays of its own, none shared.
    {"TreeOfPairsUnshared", "function t(k) { return k === 0 ? 0.5 : [t(k - 1), t(k - 1)]; } var v = t(21);"},
    // 2^21 leaves of five characters: 16,777,213 characters, three short of the bound.
    {"TreeOfPairsAtBound", "function t(k) { if (k === 0) return 0.125; var c = t(k - 1); return [c, c]; } var v = t(21);"},
    {"SmallObjectsAtBound",
     "var v = []; for (var i = 0; i < 330000; i++) v.push({x: i, y: 'item ' + i, z: [i, i / 2]});"},
};

const Shape* shapeNamed(const std::string& name) {
  for (const Shape& shape : kShapes) {
    if (name == shape.name) return &shape;
  }
  return nullptr;
}

// The plug-in's value, kept until it is timed how long dropping it takes.
vantrel::JsonArgument converted;

// Converts its argument as a plug-in's value.
JSValueRef convertValue(JSContextRef context, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                        JSValueRef*) {
  if (count < 1) return nullptr;
  converted = vantrel::jsonOfScriptValue(context, arguments[0]);
  return JSValueMakeBoolean(context, converted.value.has_value());
}

// One world holding the shape's value, the conversion and the engine's round trip.
struct Bench {
  explicit Bench(const Shape& shape) {
    world = vantrel::newScriptContext();
    vantrel::evaluateScript(world, shape.code);
    value = vantrel::evaluateScript(world, "v");
    JSValueProtect(world, value);
    roundTrip = JSValueToObject(world, vantrel::evaluateScript(world, "(function (v) { return JSON.parse(JSON.stringify(v)); })"), nullptr);
    JSValueProtect(world, roundTrip);
    convert = JSObjectMakeFunctionWithCallback(world, nullptr, convertValue);
    JSValueProtect(world, convert);
    jsonLength = JSValueToNumber(world, vantrel::evaluateScript(world, "JSON.stringify(v).length"), nullptr);
  }
  ~Bench() {
    JSValueUnprotect(world, convert);
    JSValueUnprotect(world, roundTrip);
    JSValueUnprotect(world, value);
    JSGlobalContextRelease(world);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  // One call, timed on the clock and in the process's CPU time (all of its threads, the
  // collector's too): on a busy machine the CPU time is the steadier measure. Each result is
  // dropped after it is timed: the round trip's by the collector, the plug-in's value here.
  struct Times {
    double wall = 0, cpu = 0, dropped = 0;
    bool refused = false;
  };
  Times time(bool engine) {
    JSGarbageCollect(world);
    Times times;
    const auto start = Clock::now();
    const double cpuStart = cpuSeconds();
    const JSValueRef result = JSObjectCallAsFunction(world, engine ? roundTrip : convert, nullptr, 1, &value, nullptr);
    times.cpu = cpuSeconds() - cpuStart;
    times.wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (engine) return times;
    const auto dropping = Clock::now();
    converted = {};
    times.dropped = std::chrono::duration<double>(Clock::now() - dropping).count();
    times.refused = result == nullptr || !JSValueToBoolean(world, result);
    return times;
  }

  static double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  }

  JSGlobalContextRef world = nullptr;
  JSValueRef value = nullptr;
  JSObjectRef roundTrip = nullptr;
  JSObjectRef convert = nullptr;
  double jsonLength = 0;
};

long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  }
  return 0;
}

// The child: the value built, then one call ("converted" or "round-trip"); prints
// "<KiB resident with the value> <KiB of the peak above it>".
int memoryChild(const std::string& name, const std::string& how) {
  const Shape* shape = shapeNamed(name);
  if (shape == nullptr) return 1;
  Bench bench(*shape);
  JSGarbageCollect(bench.world);
  malloc_trim(0);
  const long resident = statusKiB("VmRSS:");
  // The peak from here on: building the value and its garbage peaked higher than it holds.
  std::ofstream("/proc/self/clear_refs") << "5";
  if (bench.time(how == "round-trip").refused) return 1;
  std::printf("%ld %ld\n", resident, statusKiB("VmHWM:") - resident);
  std::fflush(stdout);
  return 0;
}

// The child for a profiler: the value built, then `count` calls of one kind alone.
int profileChild(const std::string& name, const std::string& how, int count) {
  const Shape* shape = shapeNamed(name);
  if (shape == nullptr) return 1;
  Bench bench(*shape);
  Bench::Times sum;
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  for (int i = 0; i < count; ++i) {
    const Bench::Times times = bench.time(how == "round-trip");
    sum.wall += times.wall;
    sum.cpu += times.cpu;
    sum.dropped += times.dropped;
  }
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  std::printf("%s %s: %.1f ms a call (%.1f ms of CPU), %.1f ms to drop its value, %ld page faults\n", name.c_str(),
              how.c_str(), sum.wall / count * 1e3, sum.cpu / count * 1e3, sum.dropped / count * 1e3,
              (after.ru_minflt - before.ru_minflt) / count);
  return 0;
}

struct Memory {
  double valueKiB = 0;
  double peakKiB = 0;
};

Memory measureChild(const std::string& name, const std::string& how) {
  const auto figures = vantrel::bench::childFigures({kMemoryChild, name, how});
  if (!figures) return {};
  return {static_cast<double>(figures->first), static_cast<double>(figures->second)};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void compare(benchmark::State& state, const Shape& shape) {
  std::vector<double> ratios, wallRatios, conversions, engine, drops;
  double jsonLength = 0;
  for (auto _ : state) {
    Bench bench(shape);
    jsonLength = bench.jsonLength;
    for (int round = 0; round < kRounds; ++round) {
      const Bench::Times baseline = bench.time(true);
      const Bench::Times conversion = bench.time(false);
      if (conversion.refused) {
        state.SkipWithError("the value was refused");
        return;
      }
      engine.push_back(baseline.cpu);
      conversions.push_back(conversion.cpu);
      drops.push_back(conversion.dropped);
      ratios.push_back(conversion.cpu / baseline.cpu);
      wallRatios.push_back(conversion.wall / baseline.wall);
    }
  }
  const Memory own = measureChild(shape.name, "converted");
  const Memory roundTrip = measureChild(shape.name, "round-trip");
  if (own.valueKiB == 0 || roundTrip.valueKiB == 0) {
    state.SkipWithError("a child measured nothing");
    return;
  }
  state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_median"] = median(ratios);
  state.counters["wall_ratio_min"] = *std::min_element(wallRatios.begin(), wallRatios.end());
  state.counters["wall_ratio_median"] = median(wallRatios);
  state.counters["converted_ms"] = median(conversions) * 1e3;
  state.counters["round_trip_ms"] = median(engine) * 1e3;
  state.counters["dropped_ms"] = median(drops) * 1e3;
  state.counters["json_mib"] = jsonLength / (1 << 20);
  state.counters["value_mib"] = own.valueKiB / 1024;
  state.counters["peak_mib"] = own.peakKiB / 1024;
  state.counters["round_trip_peak_mib"] = roundTrip.peakKiB / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kMemoryChild) == 0) return memoryChild(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], kProfileChild) == 0) return profileChild(argv[2], argv[3], std::atoi(argv[4]));
  for (const Shape& shape : kShapes) {
    benchmark::RegisterBenchmark(shape.name, [&shape](benchmark::State& state) { compare(state, shape); })
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
