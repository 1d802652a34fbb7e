#pragma once
// The process-wide registry of fonts handed over by the script. Registered faces are added to
// fontconfig for the whole process and recorded under "family|weight|style" and under the bare
// family; text nodes and the canvas turn family, weight, style and size into a font through it.

#include "canvas/canvas_font.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace vantrel {

// What a registered face is known by: the family name fontconfig reads from the font file and
// the face's own weight and slant, so a lookup picks exactly that face.
struct RegisteredFace {
  std::string family;
  int weight = 400;     // CSS scale
  bool italic = false;
  std::uint8_t style = 0;  // the style code it was registered under
};

class FontManager : public canvas::FontLookup {
 public:
  // The one instance, made on first use and never released.
  static FontManager& shared();
  // The same instance as the canvas takes it (a shared pointer that never deletes).
  static std::shared_ptr<canvas::FontLookup> sharedLookup();

  // Registers font bytes for the process and records the face. Weight: 400 when absent, a
  // non-finite value is ignored (400), others are clamped to 1...1000. Style code 2 only for the
  // exact text "italic". False, with nothing recorded, for bytes that are not a font.
  bool registerFont(const std::string& family, std::optional<double> weight,
                    const std::optional<std::string>& style, std::span<const std::uint8_t> data);

  // "family|weight|style", as in "Brand|700|2".
  static std::string key(const std::string& family, int weight, std::uint8_t style);

  // The lookup: never fails and does not apply italic.
  canvas::FontDescriptionPtr font(const std::optional<std::string>& family, int weight,
                                  std::uint8_t style, double size) override;
  // An italic variant of the font, or the font itself.
  canvas::FontDescriptionPtr italicized(const canvas::FontDescriptionPtr& font) override;

  // What the table holds under a key (for tests and diagnostics).
  std::optional<RegisteredFace> entry(const std::string& key) const;

 private:
  FontManager();
  // No face of the asked weight: the face registered last for the family when its style matches,
  // else the registered face of that style nearest in weight, else the one registered last.
  std::optional<RegisteredFace> fallbackFace(const std::string& family, int weight, std::uint8_t style) const;
  mutable std::mutex lock_;
  std::unordered_map<std::string, RegisteredFace> registered_;
  std::unique_ptr<canvas::SystemFontLookup> system_;
};

}  // namespace vantrel
