// What a paste and a keystroke cost in a text area and an input as the text grows. Each case
// pastes a text of N characters (lines of 72 characters, or one run of 100,000 without a break)
// into an empty node, then types keystrokes at the end and in the middle; every edit is followed
// by the node's measure and a composed frame, as the screen would do. Counters, in ms:
//   paste_ms, pango_ms (Pango laying out the same text directly once, in the same run),
//   end_min / end_med and mid_min / mid_med (one keystroke), and the ratios of each to the
//   10,000-character case of the same node kind measured earlier in the same run.
// Aim: a keystroke in 1,000,000 characters within a few times one in 10,000.

#include "ui/fonts/font_registry.h"
#include "ui/nodes/node_input.h"
#include "ui/nodes/node_text_area.h"

#include "platform/view/compositor.h"
#include "platform/view/event_dispatcher.h"
#include "platform/view/text_clipboard.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

namespace pv = platform::view;
using Clock = std::chrono::steady_clock;

constexpr double kWidth = 600;
constexpr double kHeight = 400;
constexpr int kKeystrokes = 7;
constexpr int kLineLength = 72;  // with its line break

std::string linesOf(std::size_t chars) {
  static const char* words[] = {"alpha", "brisk", "copper", "delta", "ember", "fjord", "gleam", "harbor",
                                "ivory", "jolt", "kernel", "lumen", "marrow", "nimbus", "orbit", "prism"};
  std::string text;
  text.reserve(chars);
  std::string line;
  int w = 0;
  while (text.size() < chars) {
    line.clear();
    while (static_cast<int>(line.size()) < kLineLength - 1) {
      if (!line.empty()) line += ' ';
      line += words[(w++ * 7) % 16];
    }
    line.resize(kLineLength - 1);
    text += line;
    text += '\n';
  }
  text.resize(chars);
  return text;
}

std::string unbrokenRun(std::size_t chars) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string text(chars, 'A');
  for (std::size_t i = 0; i < chars; ++i) text[i] = alphabet[(i * 7 + i / 62) % 62];
  return text;
}

double msSince(Clock::time_point begin) {
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Pango laying out the shown text once, as the node's font would.
double directPangoMs(const std::string& text, bool multiline) {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  const auto begin = Clock::now();
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_from_string("Sans 14px");
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  if (multiline) {
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_width(layout, static_cast<int>((kWidth - 14) * PANGO_SCALE));
  }
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  benchmark::DoNotOptimize(logical.height);
  const double ms = msSince(begin);
  g_object_unref(layout);
  g_object_unref(context);
  return ms;
}

struct Baseline {
  double paste = 0, end = 0, mid = 0;
};
std::map<bool, Baseline>& baselines() {
  static std::map<bool, Baseline> b;
  return b;
}

template <class Node>
void editCost(benchmark::State& state, bool multiline, bool unbroken) {
  vantrel::FontManager::shared();
  const auto chars = static_cast<std::size_t>(state.range(0));
  std::string text = unbroken ? unbrokenRun(chars) : linesOf(chars);
  double paste = 0, pango = 0;
  std::vector<double> end, mid;
  for (auto _ : state) {
    auto root = pv::View::make(pv::Rect(0, 0, kWidth, kHeight));
    auto node = std::make_shared<Node>(multiline ? "textarea" : "input", nullptr, nullptr, nullptr, nullptr);
    node->setFrame(multiline ? pv::Rect(0, 0, kWidth, kHeight) : pv::Rect(0, 0, kWidth, 30));
    root->addSubview(node);
    pv::EventDispatcher dispatcher(root);
    dispatcher.setKeyView(node);
    pv::Compositor compositor;
    compositor.compose(root->layer(), {kWidth, kHeight});
    auto frame = [&] {
      benchmark::DoNotOptimize(node->measure(static_cast<float>(kWidth), 1, NAN, 0));
      benchmark::DoNotOptimize(compositor.compose(root->layer(), {kWidth, kHeight}));
    };

    pv::setTextClipboard(nullptr);
    pv::textClipboard().write(text);
    pv::Event keyV = pv::Event::key(pv::EventType::KeyDown, 0, "KeyV");
    keyV.modifiers = pv::kModifierControl;
    auto begin = Clock::now();
    dispatcher.dispatch(keyV);
    frame();
    paste = msSince(begin);

    for (int i = 0; i < kKeystrokes; ++i) {
      begin = Clock::now();
      dispatcher.dispatch(pv::Event::textInput(i % 5 == 4 ? " " : "k"));
      frame();
      end.push_back(msSince(begin));
    }
    const std::size_t middle = node->text().size() / 2;
    node->setSelection(middle, middle);
    for (int i = 0; i < kKeystrokes; ++i) {
      begin = Clock::now();
      dispatcher.dispatch(pv::Event::textInput(i % 5 == 4 ? " " : "k"));
      frame();
      mid.push_back(msSince(begin));
    }
    pango = directPangoMs(node->text(), multiline);
  }
  Baseline& base = baselines()[multiline];
  const double endMedian = median(end), midMedian = median(mid);
  if (chars == 10000 && !unbroken) base = {paste, endMedian, midMedian};
  state.counters["paste_ms"] = paste;
  state.counters["pango_ms"] = pango;
  state.counters["paste_per_pango"] = pango > 0 ? paste / pango : 0;
  state.counters["end_min"] = *std::min_element(end.begin(), end.end());
  state.counters["end_med"] = endMedian;
  state.counters["mid_min"] = *std::min_element(mid.begin(), mid.end());
  state.counters["mid_med"] = midMedian;
  if (base.end > 0) {
    state.counters["paste_x10k"] = paste / base.paste;
    state.counters["end_x10k"] = endMedian / base.end;
    state.counters["mid_x10k"] = midMedian / base.mid;
  }
}

void BM_TextAreaLines(benchmark::State& state) { editCost<vantrel::NodeTextArea>(state, true, false); }
void BM_TextAreaUnbrokenRun(benchmark::State& state) { editCost<vantrel::NodeTextArea>(state, true, true); }
void BM_InputLines(benchmark::State& state) { editCost<vantrel::NodeInput>(state, false, false); }
void BM_InputUnbrokenRun(benchmark::State& state) { editCost<vantrel::NodeInput>(state, false, true); }

}  // namespace

// The 10,000-character case of each kind runs first: it is the baseline of the others.
BENCHMARK(BM_TextAreaLines)->Arg(10000)->Arg(100000)->Arg(300000)->Arg(1000000)->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextAreaUnbrokenRun)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InputLines)->Arg(10000)->Arg(100000)->Arg(300000)->Arg(1000000)->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InputUnbrokenRun)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
