// Composing a 960 × 640 frame of 500 views with text, borders and radii: a full redraw against
// the redraw after one small view changed. Reports frames per second for both and their ratio.

#include "platform/view/compositor.h"
#include "platform/view/label.h"
#include "platform/view/view.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

using namespace platform::view;

namespace {

constexpr Size kFrame{960, 640};

// Builds the 500-cell scene shared by both benchmarks and keeps one cell to change between frames.
struct Scene {
  std::shared_ptr<View> root = View::make(Rect(0, 0, kFrame.width, kFrame.height));
  std::shared_ptr<View> changing;

  Scene() {
    root->layer().setBackgroundColor(Color::rgba8(0x18, 0x18, 0x20));
    TextStyle style;
    style.family = "DejaVu Sans";
    style.size = 11;
    style.color = Color::white();
    style.alignment = TextAlignment::Center;
    // 25 columns × 20 rows = 500 cells.
    for (int i = 0; i < 500; ++i) {
      // 25 columns × 38.4 = 960 and 20 rows × 32 = 640 fill the frame exactly. Cell 263 falls in
      // column 13 and row 10, at x = 499.2 and y = 320.
      const double x = (i % 25) * 38.4, y = (i / 25) * 32.0;
      auto cell = View::make<Label>(std::string("#").append(std::to_string(i)));
      // The 2-point offset and the 34 × 28 size leave a gap inside each 38.4 × 32 cell.
      cell->setFrame({x + 2, y + 2, 34, 28});
      cell->setTextStyle(style);
      cell->setInsets(2, 7);
      cell->layer().setBackgroundColor(Color::rgba(0.2 + (i % 7) * 0.1, 0.3, 0.6 - (i % 5) * 0.1));
      cell->layer().setBorderWidth(1);
      cell->layer().setBorderColor(Color::rgba(1, 1, 1, 0.6));
      cell->layer().setCornerRadius(6);
      cell->layer().setMasksToBounds(true);
      root->addSubview(cell);
      if (i == 263) changing = cell;
    }
  }
};

void BM_FullRedraw(benchmark::State& state) {
  Scene scene;
  Compositor compositor;
  for (auto _ : state) {
    // Invalidating before each compose makes every frame a full redraw, whatever changed.
    compositor.invalidate();
    benchmark::DoNotOptimize(compositor.compose(scene.root->layer(), kFrame).surface());
  }
  // kIsRate divides the iteration count by the elapsed time, giving frames per second.
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_OneViewChanged(benchmark::State& state) {
  Scene scene;
  Compositor compositor;
  // The first full compose is untimed, so the loop measures only redraws after a change.
  compositor.compose(scene.root->layer(), kFrame);
  bool flip = false;
  for (auto _ : state) {
    // Flipping makes each iteration set a colour different from the last, so there is always a
    // change to redraw.
    flip = !flip;
    scene.changing->layer().setBackgroundColor(flip ? Color::rgba(1, 0.5, 0) : Color::rgba(0, 0.5, 1));
    benchmark::DoNotOptimize(compositor.compose(scene.root->layer(), kFrame).surface());
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneViewChanged)->Unit(benchmark::kMillisecond);

// Keeps each run's time per frame so that the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Only iteration runs with a positive count are stored, so aggregates are left out; a later
  // repetition of the same function replaces the earlier value.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        secondsPerFrame[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> secondsPerFrame;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Unknown arguments stop the program with exit code 1 before anything runs.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A benchmark left out by a filter is not in the map, and then no ratio is printed.
  const auto full = reporter.secondsPerFrame.find("BM_FullRedraw");
  const auto partial = reporter.secondsPerFrame.find("BM_OneViewChanged");
  // The partial time must be positive; a full redraw of 0.02 s against 0.002 s prints a ratio of
  // 10.0x.
  if (full != reporter.secondsPerFrame.end() && partial != reporter.secondsPerFrame.end() && partial->second > 0) {
    std::printf("full redraw: %.1f frames/s; one view changed: %.1f frames/s; ratio %.1fx\n", 1 / full->second,
                1 / partial->second, full->second / partial->second);
  }
  benchmark::Shutdown();
  return 0;
}
