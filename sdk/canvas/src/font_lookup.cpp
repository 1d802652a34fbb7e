/*
 * Implements SystemFontLookup over fontconfig. Impl::list builds two tables once per lookup:
 * installed family names keyed by their lowercase form, and for each family whether any face is
 * slanted. font() builds a Pango description with the installed spelling of a family, or falls
 * back to systemFont. italicized() adds italic style only when the font's family, with the "Sans"
 * alias resolved through fontconfig, has a slanted face. Both call list before reading the tables.
 */
#include "canvas/canvas_font.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <unordered_map>

namespace vantrel::canvas {
namespace {

std::string lowered(std::string text) {
  // The unsigned char cast keeps tolower away from negative char values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

struct SystemFontLookup::Impl {
  bool listed = false;
  std::unordered_map<std::string, std::string> families;  // lowered name → installed spelling
  std::unordered_map<std::string, bool> hasItalic;         // by installed spelling

  void list() {
    if (listed) return;
    // Set before listing, so a failed FcFontList is not retried and leaves the tables empty.
    listed = true;
    FcPattern* pattern = FcPatternCreate();
    // An empty pattern lists every installed font; only family and slant are fetched.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SLANT, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    if (fonts != nullptr) {
      for (int i = 0; i < fonts->nfont; ++i) {
        // A font with no slant value counts as upright.
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(fonts->fonts[i], FC_SLANT, 0, &slant);
        FcChar8* name = nullptr;
        // A font may carry several family names (such as a condensed family beside its own).
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n) {
          const std::string family(reinterpret_cast<const char*>(name));
          // emplace keeps the first spelling seen when names differ only in case.
          families.emplace(lowered(family), family);
          bool& italic = hasItalic[family];
          // ORed over every face: one italic or oblique face marks the whole family.
          italic = italic || slant != FC_SLANT_ROMAN;
        }
      }
      FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
  }
};

SystemFontLookup::SystemFontLookup() : impl_(std::make_unique<Impl>()) {}
SystemFontLookup::~SystemFontLookup() = default;

// Case-insensitive: any casing of an installed name returns that name's installed spelling. An
// uninstalled family gives none.
std::optional<std::string> SystemFontLookup::installedFamily(const std::string& family) {
  impl_->list();
  auto found = impl_->families.find(lowered(family));
  if (found == impl_->families.end()) return std::nullopt;
  return found->second;
}

// The style is unused here; italics are added separately by italicized.
FontDescriptionPtr SystemFontLookup::font(const std::optional<std::string>& family, int weight, uint8_t,
                                          double size) {
  std::optional<std::string> installed = family ? installedFamily(*family) : std::nullopt;
  // A missing or uninstalled family falls back to the Sans system font with the same weight and
  // size.
  if (!installed) return systemFont(size, weight);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, installed->c_str());
  pango_font_description_set_weight(description, mappedWeight(weight));
  pango_font_description_set_absolute_size(description, usableFontSize(size) * PANGO_SCALE);
  return adoptDescription(description);
}

FontDescriptionPtr SystemFontLookup::italicized(const FontDescriptionPtr& font) {
  const char* family = pango_font_description_get_family(font.get());
  if (family == nullptr) return font;
  impl_->list();
  std::string installed = family;
  // "Sans" is the alias systemFont uses. The alias's fontconfig match gives the real family whose
  // faces hasItalic knows.
  if (installed == "Sans") {
    // The system font: whatever fontconfig substitutes for the alias.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Sans"));
    // fontconfig expects config and default substitutions on a pattern before FcFontMatch.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* name = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
      installed = reinterpret_cast<const char*>(name);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  // hasItalic is keyed by exact installed spelling, which font() has already put in the
  // description.
  auto found = impl_->hasItalic.find(installed);
  // No italic face: keep the upright font rather than a slanted imitation.
  if (found == impl_->hasItalic.end() || !found->second) return font;
  // Copies, so the caller's shared description keeps its style.
  PangoFontDescription* description = pango_font_description_copy(font.get());
  pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
  return adoptDescription(description);
}

}  // namespace vantrel::canvas
