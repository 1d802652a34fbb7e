#pragma once
// Canvas font texts ("italic bold 20px 'My Font', serif") and how they become fonts.

#include <pango/pango.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::canvas {

struct CanvasFontSpec {
  std::optional<std::string> family;
  int weight = 400;
  uint8_t style = 0;  // 0 upright, 2 italic
  double size = 16;   // points of the surface
};

// Parses a font text; never fails (unknown pieces are ignored).
CanvasFontSpec parseCanvasFont(std::string_view text);

using FontDescriptionPtr = std::shared_ptr<const PangoFontDescription>;

FontDescriptionPtr adoptDescription(PangoFontDescription* description);

// The weight the system font is drawn at: 100 thin, 200 ultra-light, 300 light, 500 medium,
// 600 semibold, 700 bold; every other value (800 and 900 too) regular.
PangoWeight mappedWeight(int weight);

// A size Pango can take: a non-positive or non-finite size gives 16, a huge one is capped.
double usableFontSize(double size);

// The system font of a size (points) at the mapped weight.
FontDescriptionPtr systemFont(double size, int weight);

// Turns family, weight, style and size into a font. The font registry fills this in; the
// default knows the families fontconfig offers. It never fails and does not apply italic.
class FontLookup {
 public:
  virtual ~FontLookup() = default;
  virtual FontDescriptionPtr font(const std::optional<std::string>& family, int weight, uint8_t style,
                                  double size) = 0;
  // An italic variant of the font, or the font itself when its family has none.
  virtual FontDescriptionPtr italicized(const FontDescriptionPtr& font) = 0;
};

// Families installed for fontconfig, found by their exact name (fontconfig compares family names
// without case). An unknown family gives the system font: fontconfig itself would always offer
// some font.
class SystemFontLookup : public FontLookup {
 public:
  SystemFontLookup();
  ~SystemFontLookup() override;
  FontDescriptionPtr font(const std::optional<std::string>& family, int weight, uint8_t style,
                          double size) override;
  FontDescriptionPtr italicized(const FontDescriptionPtr& font) override;

  // The installed family with this name, spelt as installed; none when there is no such family.
  std::optional<std::string> installedFamily(const std::string& family);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Resolves a parsed font text: with a family through the lookup, else the system font; style 2
// then asks for the italic variant.
FontDescriptionPtr resolveCanvasFont(const CanvasFontSpec& spec, FontLookup& lookup);

}  // namespace vantrel::canvas
