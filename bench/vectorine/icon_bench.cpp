// Parsing and rendering 200 icons at 48 px. Each iteration times the kit and a baseline over the
// same files, and the counter "ratio" is kit time over baseline time:
// - BM_IconsAgainstLibrsvg (when librsvg is installed): parse and render with the kit against
//   librsvg loading and rendering the same files into the same 48 × 48 surfaces; aim <= 1.0.
// - BM_IconParseAgainstXmlRead: the kit's parse against libxml2 only reading the XML tree, the
//   floor any parser on libxml2 pays.
// - BM_IconRenderAgainstParse: rendering parsed records against parsing them.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <libxml/parser.h>

#include <chrono>
#include <vector>

#include "icon_set.h"
#include "vectorine/svg_parser.h"
#include "vectorine/svg_renderer.h"

#ifdef VECTORINE_BENCH_HAVE_LIBRSVG
#include <librsvg/rsvg.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Returns seconds as a double; callers add these up over all iterations.
double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The static set is built on the first call and then shared by every benchmark in this program.
const std::vector<std::string>& icons() {
  static const std::vector<std::string> set = vectorine::bench::makeIconSet(200);
  return set;
}

// XML_PARSE_NONET keeps libxml2 off the network, and the two other flags silence error and warning
// output; each tree is freed right away, so only reading is timed.
void xmlReadAll() {
  for (const std::string& icon : icons()) {
    xmlDoc* doc = xmlReadMemory(icon.data(), static_cast<int>(icon.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
}

// Kit and baseline times are summed over all iterations and reported per iteration in
// milliseconds.
void report(benchmark::State& state, double kit, double baseline) {
  const double n = static_cast<double>(state.iterations());
  state.counters["kit_ms"] = kit / n * 1e3;
  state.counters["baseline_ms"] = baseline / n * 1e3;
  state.counters["ratio"] = baseline > 0 ? kit / baseline : 0;
}

#ifdef VECTORINE_BENCH_HAVE_LIBRSVG
void parseAndRenderAll() {
  for (const std::string& icon : icons()) {
    auto parsed = vectorine::SVGParser::parse(icon);
    // Icons the kit fails to parse are skipped, not rendered.
    if (!parsed) continue;
    // The parsed SVG is moved into the renderer, which draws one 48 × 48 image at scale 1.
    auto image = vectorine::SVGRenderer(std::move(*parsed.svg)).renderToImage({48, 48}, 1, std::nullopt);
    benchmark::DoNotOptimize(image);
  }
}

void librsvgAll() {
  for (const std::string& icon : icons()) {
    RsvgHandle* handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(icon.data()),
                                                   icon.size(), nullptr);
    // Files librsvg cannot load are skipped, as failed parses are on the kit side.
    if (!handle) continue;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, 48, 48};
    rsvg_handle_render_document(handle, cr, &viewport, nullptr);
    cairo_destroy(cr);
    // The surface is flushed before it is kept from optimisation and destroyed, so all drawing is
    // done while still timed.
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(surface);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
  }
}

void BM_IconsAgainstLibrsvg(benchmark::State& state) {
  // One untimed pass of each side first, so the first timed iteration does not pay for building
  // the icon set.
  parseAndRenderAll();
  librsvgAll();
  double kit = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    librsvgAll();
    baseline += since(start);
    start = Clock::now();
    parseAndRenderAll();
    kit += since(start);
  }
  report(state, kit, baseline);
}
BENCHMARK(BM_IconsAgainstLibrsvg)->Unit(benchmark::kMillisecond);
#endif

void BM_IconParseAgainstXmlRead(benchmark::State& state) {
  double kit = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    xmlReadAll();
    baseline += since(start);
    start = Clock::now();
    for (const std::string& icon : icons()) benchmark::DoNotOptimize(vectorine::SVGParser::parse(icon));
    kit += since(start);
  }
  report(state, kit, baseline);
}
BENCHMARK(BM_IconParseAgainstXmlRead)->Unit(benchmark::kMillisecond);

void BM_IconRenderAgainstParse(benchmark::State& state) {
  std::vector<vectorine::SVGRenderer> renderers;
  for (const std::string& icon : icons()) {
    // Renderers are built once outside the timed loop, so the kit side times rendering alone;
    // icons that fail to parse are dropped.
    if (auto parsed = vectorine::SVGParser::parse(icon)) renderers.emplace_back(std::move(*parsed.svg));
  }
  double kit = 0, baseline = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (const std::string& icon : icons()) benchmark::DoNotOptimize(vectorine::SVGParser::parse(icon));
    baseline += since(start);
    start = Clock::now();
    for (const auto& renderer : renderers)
      benchmark::DoNotOptimize(renderer.renderToImage({48, 48}, 1, std::nullopt));
    kit += since(start);
  }
  report(state, kit, baseline);
  // Reports how many icons were rendered, which is fewer than 200 if any failed to parse.
  state.counters["icons"] = static_cast<double>(renderers.size());
}
BENCHMARK(BM_IconRenderAgainstParse)->Unit(benchmark::kMillisecond);

}  // namespace
