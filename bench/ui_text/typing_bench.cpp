// 1,000 characters typed one TextInput event at a time at the end of a text area holding 5,000
// words, each edit measured and composed, against setting the same texts on a plain text label,
// measuring and composing it; the counter "ratio" is typing time over label time (aim: at most
// 1.5). Repetitions come from --benchmark_repetitions.

#include "ui/fonts/font_registry.h"
#include "ui/nodes/node_text.h"
#include "ui/nodes/node_text_area.h"

#include "platform/view/compositor.h"
#include "platform/view/event_dispatcher.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

namespace pv = platform::view;

constexpr int kWords = 5000;
constexpr int kTyped = 1000;
constexpr double kWidth = 600;
constexpr double kHeight = 400;

// A line break replaces the space before every twelfth word (words 12, 24 and so on), so the 5,000
// words form 417 lines of at most 12 words.
std::string startingText() {
  static const char* words[] = {"alpha", "brisk", "copper", "delta", "ember", "fjord", "gleam", "harbor",
                                "ivory", "jolt", "kernel", "lumen", "marrow", "nimbus", "orbit", "prism"};
  std::string text;
  for (int i = 0; i < kWords; ++i) {
    if (i) text += (i % 12 == 0) ? '\n' : ' ';
    text += words[(i * 7) % 16];
  }
  return text;
}

// Every ninth character is a space; otherwise letters cycle a to z: i = 0 gives 'a', i = 8 a
// space, i = 9 'j'.
std::string typedCharacter(int i) { return std::string(1, i % 9 == 8 ? ' ' : char('a' + i % 26)); }

void BM_TypingIntoTextAreaAgainstLabel(benchmark::State& state) {
  vantrel::FontManager::shared();
  const std::string start = startingText();
  using Clock = std::chrono::steady_clock;
  double typing = 0;
  double label = 0;
  for (auto _ : state) {
    {
      auto root = pv::View::make(pv::Rect(0, 0, kWidth, kHeight));
      auto area = std::make_shared<vantrel::NodeTextArea>("textarea", nullptr, nullptr, nullptr, nullptr);
      area->setFrame(pv::Rect(0, 0, kWidth, kHeight));
      root->addSubview(area);
      // The starting text is set directly rather than typed, and outside the timed span.
      area->setText(start);
      pv::EventDispatcher dispatcher(root);
      dispatcher.setKeyView(area);
      // A caret at the end makes each TextInput append, matching the label side's shown +=
      // typedCharacter(i).
      area->setSelection(start.size(), start.size());
      pv::Compositor compositor;
      // This untimed first compose means the loop measures only the work each edit causes.
      compositor.compose(root->layer(), {kWidth, kHeight});
      const auto begin = Clock::now();
      for (int i = 0; i < kTyped; ++i) {
        dispatcher.dispatch(pv::Event::textInput(typedCharacter(i)));
        benchmark::DoNotOptimize(area->measure(static_cast<float>(kWidth), 1, NAN, 0));
        benchmark::DoNotOptimize(compositor.compose(root->layer(), {kWidth, kHeight}));
      }
      typing += std::chrono::duration<double>(Clock::now() - begin).count();
    }
    {
      auto root = pv::View::make(pv::Rect(0, 0, kWidth, kHeight));
      auto text = std::make_shared<vantrel::NodeText>("text", nullptr, nullptr, nullptr, nullptr);
      text->setFrame(pv::Rect(0, 0, kWidth, kHeight));
      root->addSubview(text);
      std::string shown = start;
      // The label is shown the starting text before timing, so both sides begin from the same
      // text.
      text->showText(shown);
      pv::Compositor compositor;
      compositor.compose(root->layer(), {kWidth, kHeight});
      const auto begin = Clock::now();
      for (int i = 0; i < kTyped; ++i) {
        shown += typedCharacter(i);
        // The label gets the whole text again on each step, the same text the area holds after the
        // same keystroke.
        text->showText(shown);
        benchmark::DoNotOptimize(text->measure(static_cast<float>(kWidth), 1, NAN, 0));
        benchmark::DoNotOptimize(compositor.compose(root->layer(), {kWidth, kHeight}));
      }
      label += std::chrono::duration<double>(Clock::now() - begin).count();
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["typing_ms"] = typing / n * 1000;
  state.counters["label_ms"] = label / n * 1000;
  // A zero label time gives ratio 0 rather than a division by zero.
  state.counters["ratio"] = label > 0 ? typing / label : 0;
}

}  // namespace

// One iteration per run types 1,000 characters once.
BENCHMARK(BM_TypingIntoTextAreaAgainstLabel)->Unit(benchmark::kMillisecond)->Iterations(1);
