#pragma once
// Canvas text with Pango: measuring, and filled or outlined text placed by align and baseline.
// Metrics do not depend on the surface's scale (hinted metrics are off).

#include "canvas/canvas_font.h"

#include <cairo.h>
#include <pango/pango.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace vantrel::canvas {

struct FontMetrics {
  double ascent = 0;   // above the baseline, positive
  double descent = 0;  // below the baseline, negative
};

// FreeType fails on glyphs of about 900 pixels and more: larger text is laid out at a smaller
// size and scaled up, which keeps unhinted outlines and metrics exact.
constexpr double kMaxGlyphPixels = 256;

struct ResolvedFont {
  FontDescriptionPtr description;  // at its full size, in points of the surface
  FontDescriptionPtr measured;     // at the full size divided by magnify
  double magnify = 1;
  FontMetrics metrics;             // at the full size
};

struct Rgba {
  double r = 0, g = 0, b = 0, a = 1;
};

struct TextPlacement {
  double x = 0;
  double y = 0;
  int64_t align = 0;     // 1 centre, 2 and 4 right, other left
  int64_t baseline = 0;  // 1 top, 2 middle, 3 and 5 bottom, 4 hanging, other alphabetic
};

class TextRenderer {
 public:
  TextRenderer();
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // The font's metrics and the description to measure with.
  ResolvedFont resolve(FontDescriptionPtr font);
  // The drawn width of one text in the font, in points.
  double width(const std::string& text, const ResolvedFont& font);

  // Both keep the context's current path as it was, and a text the font engine cannot draw
  // leaves the context usable.
  void fill(cairo_t* cr, const std::string& text, const ResolvedFont& font, const TextPlacement& at,
            const Rgba& color);
  void stroke(cairo_t* cr, const std::string& text, const ResolvedFont& font, const TextPlacement& at,
              const Rgba& color);

 private:
  enum class Paint { fill, stroke };
  void draw(cairo_t* cr, const std::string& text, const ResolvedFont& font, const TextPlacement& at,
            const Rgba& color, Paint paint);
  // Top-left corner of the text and where its baseline lies.
  struct Origin {
    double left;
    double baselineY;
  };
  static Origin origin(const TextPlacement& at, double width, const FontMetrics& metrics);

  PangoContext* measureContext_ = nullptr;
  PangoLayout* measureLayout_ = nullptr;
  PangoContext* drawContext_ = nullptr;
  PangoLayout* drawLayout_ = nullptr;
};

// Font texts resolved once and kept with their metrics.
class FontCache {
 public:
  FontCache(std::shared_ptr<FontLookup> lookup, TextRenderer& text) : lookup_(std::move(lookup)), text_(text) {}
  // Holders keep their font even after the cache lets go of it.
  std::shared_ptr<const ResolvedFont> font(const std::string& text);
  void clear();
  // Another lookup; every font text resolves again.
  void setLookup(std::shared_ptr<FontLookup> lookup);

 private:
  std::shared_ptr<FontLookup> lookup_;
  TextRenderer& text_;
  std::unordered_map<std::string, std::shared_ptr<const ResolvedFont>> fonts_;
};

}  // namespace vantrel::canvas
