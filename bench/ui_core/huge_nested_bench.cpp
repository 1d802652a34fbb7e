// A tree in the shape of Yoga's "huge nested" benchmark (10 x 10 x 10 x 10 leaves under three
// levels of 10), built and styled through the core's text values and laid out with its pass,
// against the same tree built and laid out with Yoga's own API. The run ends with two ratios,
// core time over Yoga time, for styling and for layout.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <yoga/Yoga.h>

#include "ui_core.h"

namespace {

constexpr int kFanOut = 10;

// ---- Yoga's own API ----

YGNodeRef yogaNode(YGNodeRef parent, bool row, bool leaf) {
  YGNodeRef node = YGNodeNew();
  if (row) YGNodeStyleSetFlexDirection(node, YGFlexDirectionRow);
  YGNodeStyleSetFlexGrow(node, 1);
  if (leaf) {
    YGNodeStyleSetWidth(node, 10);
    YGNodeStyleSetHeight(node, 10);
  } else {
    YGNodeStyleSetMargin(node, YGEdgeAll, 10);
  }
  YGNodeInsertChild(parent, node, YGNodeGetChildCount(parent));
  return node;
}

YGNodeRef buildYoga() {
  YGNodeRef root = YGNodeNew();
  for (int i = 0; i < kFanOut; ++i) {
    YGNodeRef child = yogaNode(root, false, false);
    for (int j = 0; j < kFanOut; ++j) {
      YGNodeRef grandChild = yogaNode(child, true, false);
      for (int k = 0; k < kFanOut; ++k) {
        YGNodeRef greatGrandChild = yogaNode(grandChild, false, false);
        for (int l = 0; l < kFanOut; ++l) yogaNode(greatGrandChild, true, true);
      }
    }
  }
  return root;
}

// ---- The core, styled with text values as the UI store hands them over ----

CUINodeRef coreNode(CUINodeRef parent, bool row, bool leaf) {
  CUINodeRef node = createNode(parent, INT32_MAX, false);
  if (row) setStringExt(256, node, "flexDirection", "row");
  // Numbers reach the core as numbers; flexGrow has no text form.
  setFloatExt(256, node, "flexGrow", 1);
  if (leaf) {
    setStringExt(256, node, "width", "10px");
    setStringExt(256, node, "height", "10px");
  } else {
    setStringExt(256, node, "margin", "10px");
  }
  return node;
}

CUINodeRef buildCore() {
  CUINodeRef root = createNodeRoot(0);
  for (int i = 0; i < kFanOut; ++i) {
    CUINodeRef child = coreNode(root, false, false);
    for (int j = 0; j < kFanOut; ++j) {
      CUINodeRef grandChild = coreNode(child, true, false);
      for (int k = 0; k < kFanOut; ++k) {
        CUINodeRef greatGrandChild = coreNode(grandChild, false, false);
        for (int l = 0; l < kFanOut; ++l) coreNode(greatGrandChild, true, true);
      }
    }
  }
  return root;
}

// Frames that differ between the two trees; the comparison is only fair when there are none.
int differingFrames(YGNodeRef a, YGNodeRef b) {
  int differing = 0;
  const float pairs[][2] = {{YGNodeLayoutGetLeft(a), YGNodeLayoutGetLeft(b)},
                            {YGNodeLayoutGetTop(a), YGNodeLayoutGetTop(b)},
                            {YGNodeLayoutGetWidth(a), YGNodeLayoutGetWidth(b)},
                            {YGNodeLayoutGetHeight(a), YGNodeLayoutGetHeight(b)}};
  for (const auto& pair : pairs) {
    if (pair[0] != pair[1] && !(std::isnan(pair[0]) && std::isnan(pair[1]))) {
      ++differing;
      break;
    }
  }
  const size_t count = YGNodeGetChildCount(a);
  if (count != YGNodeGetChildCount(b)) return differing + 1;
  for (size_t i = 0; i < count; ++i) {
    differing += differingFrames(YGNodeGetChild(a, i), YGNodeGetChild(b, i));
  }
  return differing;
}

void BM_StyleYoga(benchmark::State& state) {
  for (auto _ : state) {
    YGNodeRef root = buildYoga();
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    YGNodeFreeRecursive(root);
    state.ResumeTiming();
  }
}

void BM_StyleCore(benchmark::State& state) {
  for (auto _ : state) {
    CUINodeRef root = buildCore();
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    freeNode(root);
    state.ResumeTiming();
  }
}

void BM_LayoutYoga(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    YGNodeRef root = buildYoga();
    state.ResumeTiming();
    YGNodeCalculateLayout(root, YGUndefined, YGUndefined, YGDirectionLTR);
    state.PauseTiming();
    YGNodeFreeRecursive(root);
    state.ResumeTiming();
  }
}

void BM_LayoutCore(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    CUINodeRef root = buildCore();
    state.ResumeTiming();
    calculate(root, YGUndefined, YGUndefined);
    state.PauseTiming();
    freeNode(root);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_StyleYoga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyleCore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutYoga)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutCore)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        times_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatio(const char* label, const char* core, const char* yoga) const {
    auto c = times_.find(core);
    auto y = times_.find(yoga);
    if (c == times_.end() || y == times_.end() || y->second <= 0) return;
    std::printf("%s ratio (core / Yoga): %.2f\n", label, c->second / y->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  {
    YGNodeRef yoga = buildYoga();
    CUINodeRef core = buildCore();
    YGNodeCalculateLayout(yoga, YGUndefined, YGUndefined, YGDirectionLTR);
    calculate(core, YGUndefined, YGUndefined);
    const int differing = differingFrames(yoga, core);
    std::printf("trees compared: %d differing frames\n", differing);
    YGNodeFreeRecursive(yoga);
    freeNode(core);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("styling", "BM_StyleCore", "BM_StyleYoga");
  reporter.printRatio("layout", "BM_LayoutCore", "BM_LayoutYoga");
  benchmark::Shutdown();
  return 0;
}
