// Replaying 10,000 commands (rectangles, paths and text) onto a 1024 × 1024 surface. Each
// iteration times the replay and the same drawing made directly with Cairo and Pango calls, and
// the counter "ratio" is replay time over direct time (aim: at most 1.2).

#include "canvas/canvas.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using vantrel::canvas::Op;

// The side of the square surface in pixels, used by both paths and by the placement in at().
constexpr int kSide = 1024;
constexpr int kGroups = 1000;  // ten instructions each
constexpr std::array<const char*, 4> kColors = {"#e63946", "#2a9d8f", "#264653", "#f4a261"};
// The colours of kColors in the same order as 0-1 RGB triples, three per colour, so the direct
// path parses nothing; colour c starts at index 3c.
constexpr std::array<double, 12> kRgb = {0xe6 / 255.0, 0x39 / 255.0, 0x46 / 255.0, 0x2a / 255.0,
                                         0x9d / 255.0, 0x8f / 255.0, 0x26 / 255.0, 0x46 / 255.0,
                                         0x53 / 255.0, 0xf4 / 255.0, 0xa2 / 255.0, 0x61 / 255.0};
const char* const kFont = "14px DejaVu Sans";

// The labels run from "Item 0" to "Item 49", and group i uses label i mod 50.
std::string label(int i) { return "Item " + std::to_string(i % 50); }

struct Geometry {
  float x, y;
};

// Spreads the groups so that x stays below 944 and y below 984, keeping each rectangle (up to y +
// 35) and triangle (up to x + 70) inside the 1024 side. For example, i = 30 gives (1110 mod 944,
// 1590 mod 984) = (166, 606).
Geometry at(int i) {
  return Geometry{static_cast<float>((i * 37) % (kSide - 80)), static_cast<float>((i * 53) % (kSide - 40))};
}

struct Stream {
  std::vector<float> commands;
  std::vector<std::string> texts;
};

// In the text table, 0-3 are the colours, 4 is the font and 5-54 are the labels, so fillStyle
// takes i % 4 and fillText takes 5 + i % 50. Each opcode is pushed as a float followed by its
// operands: two setup commands, then ten per group, 10,002 in all.
Stream buildStream() {
  Stream s;
  for (const char* color : kColors) s.texts.emplace_back(color);
  s.texts.emplace_back(kFont);
  const float fontIndex = 4;
  for (int i = 0; i < 50; ++i) s.texts.push_back(label(i));
  auto op = [&](Op code, std::initializer_list<float> operands) {
    s.commands.push_back(static_cast<float>(code));
    s.commands.insert(s.commands.end(), operands);
  };
  op(Op::font, {fontIndex});
  op(Op::lineWidth, {2});
  for (int i = 0; i < kGroups; ++i) {
    const Geometry g = at(i);
    op(Op::fillStyle, {static_cast<float>(i % 4)});
    op(Op::fillRect, {g.x, g.y, 30, 20});
    op(Op::beginPath, {});
    op(Op::moveTo, {g.x + 40, g.y});
    op(Op::lineTo, {g.x + 70, g.y + 10});
    op(Op::lineTo, {g.x + 40, g.y + 20});
    op(Op::closePath, {});
    op(Op::fill, {0});
    op(Op::strokeRect, {g.x, g.y + 25, 30, 10});
    op(Op::fillText, {static_cast<float>(5 + i % 50), g.x, g.y + 14});
  }
  return s;
}

// The same drawing made directly: colours known, one layout, the font set once.
void drawDirect(PangoLayout* layout, const std::vector<std::string>& labels) {
  // A fresh surface on every call, so each direct drawing starts from an empty image.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  pango_cairo_update_layout(cr, layout);
  cairo_set_line_width(cr, 2);
  // The stream places text at y + 14, and Pango draws a layout from its top. The move therefore
  // subtracts the layout's baseline, converted from Pango units to pixels.
  const int baseline = pango_layout_get_baseline(layout);
  for (int i = 0; i < kGroups; ++i) {
    const Geometry g = at(i);
    const double* rgb = &kRgb[static_cast<size_t>(i % 4) * 3];
    cairo_set_source_rgba(cr, rgb[0], rgb[1], rgb[2], 1);
    cairo_rectangle(cr, g.x, g.y, 30, 20);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, g.x + 40, g.y);
    cairo_line_to(cr, g.x + 70, g.y + 10);
    cairo_line_to(cr, g.x + 40, g.y + 20);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The outline is stroked in black; the group's colour is then set again for the label.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_rectangle(cr, g.x, g.y + 25, 30, 10);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, rgb[0], rgb[1], rgb[2], 1);
    pango_layout_set_text(layout, labels[static_cast<size_t>(i % 50)].c_str(), -1);
    cairo_move_to(cr, g.x, g.y + 14 - static_cast<double>(baseline) / PANGO_SCALE);
    pango_cairo_show_layout(cr, layout);
  }
  cairo_destroy(cr);
  // The flush comes before the data pointer is taken, so pending drawing is written to the image.
  cairo_surface_flush(surface);
  benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
  cairo_surface_destroy(surface);
}

void BM_ReplayAgainstDirectCairo(benchmark::State& state) {
  const Stream stream = buildStream();
  vantrel::canvas::Canvas canvas;
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinting of metrics and outlines is turned off in the context that the direct path's layout
  // uses.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  PangoLayout* layout = pango_layout_new(context);
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
  pango_font_description_set_absolute_size(font, 14 * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  std::vector<std::string> labels;
  for (int i = 0; i < 50; ++i) labels.push_back(label(i));

  // Warm both: fonts, glyph caches.
  canvas.rasterize(1, kSide, kSide, 1, {stream.commands, stream.texts});
  drawDirect(layout, labels);

  double replayed = 0;
  double direct = 0;
  // Each iteration times the replay and then the direct drawing, so both totals cover the same
  // number of drawings.
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(canvas.rasterize(1, kSide, kSide, 1, {stream.commands, stream.texts}));
    replayed += std::chrono::duration<double>(Clock::now() - start).count();
    start = Clock::now();
    drawDirect(layout, labels);
    direct += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["replay_ms"] = replayed / n * 1000;
  state.counters["direct_ms"] = direct / n * 1000;
  // A direct total of zero leaves the ratio at 0 rather than dividing by it.
  state.counters["ratio"] = direct > 0 ? replayed / direct : 0;
  pango_font_description_free(font);
  g_object_unref(layout);
  g_object_unref(context);
}
BENCHMARK(BM_ReplayAgainstDirectCairo)->Unit(benchmark::kMillisecond);

}  // namespace
