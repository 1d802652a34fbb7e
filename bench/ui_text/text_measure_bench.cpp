// Each iteration makes 10,000 text nodes with distinct texts of one to three lines at 200 points
// and measures each once, then measures the same strings with bare Pango layouts in the same
// font; the counter "ratio" is node time over direct time (aim: at most 1.3).

#include "ui/fonts/font_registry.h"
#include "ui/nodes/node_text.h"

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kNodes = 10000;
constexpr float kWidth = 200;

// Each text starts with its index, which keeps all 10,000 distinct. For i = 13 the count is 2 + 13
// % 12 = 3, and the word indices 91, 94 and 97 modulo 16 give "13 lumen orbit brisk".
std::vector<std::string> texts() {
  static const char* words[] = {"alpha", "brisk", "copper", "delta", "ember", "fjord", "gleam", "harbor",
                                "ivory", "jolt", "kernel", "lumen", "marrow", "nimbus", "orbit", "prism"};
  std::vector<std::string> out;
  out.reserve(kNodes);
  for (int i = 0; i < kNodes; ++i) {
    // 2 to 13 words: one to three lines at 200 points.
    std::string text = std::to_string(i);
    const int count = 2 + i % 12;
    for (int w = 0; w < count; ++w) {
      text += ' ';
      text += words[(i * 7 + w * 3) % 16];
    }
    out.push_back(std::move(text));
  }
  return out;
}

// Built once and never released; turning off hinting and glyph rounding makes these layouts use
// unhinted metrics and fractional positions.
PangoContext* directContext() {
  static PangoContext* context = [] {
    PangoContext* ctx = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(ctx, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(ctx, FALSE);
    return ctx;
  }();
  return context;
}

void BM_TextNodesAgainstDirectPango(benchmark::State& state) {
  const std::vector<std::string> strings = texts();
  vantrel::FontManager::shared();
  using Clock = std::chrono::steady_clock;
  double nodes = 0;
  double direct = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (const std::string& text : strings) {
      // A new node for each string means nothing measured for an earlier node or iteration is
      // reused.
      auto node = std::make_shared<vantrel::NodeText>("text", nullptr, nullptr, nullptr, nullptr);
      node->setFontSize(14);
      node->showText(text);
      benchmark::DoNotOptimize(node->measure(kWidth, 2, NAN, 0));
    }
    nodes += std::chrono::duration<double>(Clock::now() - start).count();

    start = Clock::now();
    for (const std::string& text : strings) {
      // A new layout for each string mirrors the new node on the other side; only the shared
      // context is reused.
      PangoLayout* layout = pango_layout_new(directContext());
      PangoFontDescription* font = pango_font_description_from_string("Sans 14px");
      pango_layout_set_font_description(layout, font);
      pango_font_description_free(font);
      pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
      // Pango widths are in units of 1/1024 point, so 200 points becomes 204800.
      pango_layout_set_width(layout, static_cast<int>(kWidth * PANGO_SCALE));
      PangoRectangle logical;
      pango_layout_get_extents(layout, nullptr, &logical);
      // The width is rounded up to whole points, as the node's measured size would be.
      benchmark::DoNotOptimize(std::ceil(logical.width / double(PANGO_SCALE)));
      g_object_unref(layout);
    }
    direct += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["nodes_ms"] = nodes / n * 1000;
  state.counters["direct_ms"] = direct / n * 1000;
  // A zero direct time gives ratio 0 rather than a division by zero.
  state.counters["ratio"] = direct > 0 ? nodes / direct : 0;
}

}  // namespace

// With no iteration count set, the library picks how many iterations to run.
BENCHMARK(BM_TextNodesAgainstDirectPango)->Unit(benchmark::kMillisecond);
