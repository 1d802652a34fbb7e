// Scrolling a virtual list in 50-point steps, with a host that mounts and unmounts item roots
// from inside its sync callback the way the UI store does. A 100,000-item list is scrolled
// from top to bottom once; a 100-item list makes the same number of steps, scrolling down and
// back up. The run ends with the ratio of their times per step, which should stay near 1: a
// step must not cost more on a longer list.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ui_core.h"

namespace {

constexpr float kItemHeight = 50;
constexpr float kStep = 50;
constexpr float kViewportHeight = 800;
constexpr int kLongList = 100000;
constexpr int kShortList = 100;
// Steps from the top of the long list to its bottom.
constexpr int64_t kSteps =
    static_cast<int64_t>((kLongList * kItemHeight - kViewportHeight) / kStep);

void onSync(int32_t, CUINodeRef list, const char** unmountKeys, int32_t unmountCount,
            const char** mountKeys, int32_t mountCount) {
  for (int32_t i = 0; i < unmountCount; ++i) vlistItemUnmounted(list, unmountKeys[i]);
  for (int32_t i = 0; i < mountCount; ++i) {
    CUINodeRef root = vlistCreateItemRoot(list, mountKeys[i]);
    setFloatExt(256, root, "height", kItemHeight);
    vlistItemMounted(list, mountKeys[i]);
  }
}

struct ListFixture {
  CUINodeRef screen = nullptr;
  CUINodeRef list = nullptr;
  float maxScroll = 0;

  explicit ListFixture(int count) {
    setVListHandlers(&onSync, nullptr, nullptr);
    screen = createNodeRoot(0);
    list = createNode(screen, 0, false);
    setFloatExt(256, list, "height", kViewportHeight);
    calculate(screen, 400, 1000);
    vlistInit(list, false, -1, 0, 0);
    vlistUpdateLayout(list);
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) names.push_back("item-" + std::to_string(i));
    std::vector<const char*> keys;
    keys.reserve(names.size());
    for (const std::string& name : names) keys.push_back(name.c_str());
    const std::vector<float> estimates(names.size(), kItemHeight);
    vlistSetKeys(list, keys.data(), estimates.data(), count);
    maxScroll = count * kItemHeight - kViewportHeight;
  }
  ~ListFixture() {
    vlistFree(list);
    freeNode(screen);
    setVListHandlers(nullptr, nullptr, nullptr);
  }
};

void BM_StepLongList(benchmark::State& state) {
  ListFixture fixture(kLongList);
  float offset = 0;
  for (auto _ : state) {
    offset += kStep;
    vlistOnScroll(fixture.list, offset);
  }
  state.counters["offset"] = offset;
}

void BM_StepShortList(benchmark::State& state) {
  ListFixture fixture(kShortList);
  float offset = 0;
  float direction = kStep;
  for (auto _ : state) {
    if (offset + direction > fixture.maxScroll || offset + direction < 0) direction = -direction;
    offset += direction;
    vlistOnScroll(fixture.list, offset);
  }
}

constexpr int kRepetitions = 5;
BENCHMARK(BM_StepLongList)->Iterations(kSteps)->Repetitions(kRepetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepShortList)->Iterations(kSteps)->Repetitions(kRepetitions)->Unit(benchmark::kMicrosecond);

// Keeps each repetition's CPU time per iteration (steadier than wall time on a busy machine),
// so that the ratios (long over short, repetition by repetition) can be printed at the end,
// their minimum and median.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        times_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatio() const {
    auto longer = times_.find("BM_StepLongList");
    auto shorter = times_.find("BM_StepShortList");
    if (longer == times_.end() || shorter == times_.end()) return;
    std::vector<double> ratios;
    for (size_t i = 0; i < std::min(longer->second.size(), shorter->second.size()); ++i) {
      if (shorter->second[i] > 0) ratios.push_back(longer->second[i] / shorter->second[i]);
    }
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    std::printf("scroll step ratio (%d items / %d items): min %.2f, median %.2f\n", kLongList, kShortList,
                ratios.front(), median);
  }

 private:
  std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  // The two lists' repetitions take turns, so that both see the same load of the machine.
  std::vector<char*> arguments(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleave);
  argc = static_cast<int>(arguments.size());
  argv = arguments.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio();
  benchmark::Shutdown();
  return 0;
}
