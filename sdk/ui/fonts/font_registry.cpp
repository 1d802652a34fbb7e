/*
 * Registers script-supplied font bytes with fontconfig for the whole process and resolves family,
 * weight, style and size into Pango font descriptions. registerFont hashes the bytes and skips
 * files already added. It writes new bytes to a private file, reads the face fontconfig sees and
 * adds it as an app font, then tells Pango's font map and rebuilds the system lookup. The face is
 * recorded under the exact key and the bare family. font() tries the exact key, then fallbackFace,
 * then the system lookup. The single mutex guards registered_, addedFiles() and system_;
 * fontconfig work runs outside it.
 */
#include "ui/fonts/font_registry.h"

#include "ui/fonts/default_font_configuration.h"
#include "ui/fonts/private_font_file.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cmath>

namespace vantrel {
namespace {

// The face a font file holds, as fontconfig reads it: family, CSS weight and slant.
std::optional<RegisteredFace> queryFace(const std::string& path) {
  int count = 0;
  // Face index 0 only; for a collection, only the first face is read.
  FcPattern* pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &count);
  if (pattern == nullptr) return std::nullopt;
  std::optional<RegisteredFace> face;
  FcChar8* family = nullptr;
  // A missing or empty family name makes the file count as no font.
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch && family != nullptr && *family != 0) {
    RegisteredFace found;
    found.family = reinterpret_cast<const char*>(family);
    double weight = FC_WEIGHT_REGULAR;
    // Weight may be stored as a double or an integer; if neither is present it stays regular.
    if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight) != FcResultMatch) {
      int integral = FC_WEIGHT_REGULAR;
      if (FcPatternGetInteger(pattern, FC_WEIGHT, 0, &integral) == FcResultMatch) weight = integral;
    }
    // Converted from fontconfig's scale to the OpenType/CSS scale, so FC_WEIGHT_REGULAR (80)
    // becomes 400; then clamped to 1...1000.
    found.weight = std::clamp(static_cast<int>(std::lround(FcWeightToOpenTypeDouble(weight))), 1, 1000);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    // Any slant other than roman, oblique included, counts as italic.
    found.italic = slant != FC_SLANT_ROMAN;
    face = found;
  }
  FcPatternDestroy(pattern);
  return face;
}

std::string checksumOf(std::span<const std::uint8_t> data) {
  // The hex string GLib returns is newly allocated, hence the copy and g_free.
  gchar* sum = g_compute_checksum_for_data(G_CHECKSUM_SHA256, data.data(), data.size());
  std::string result(sum);
  g_free(sum);
  return result;
}

// Pango caches what fontconfig offered; tell the view layer's and the canvas's font map.
void fontsAdded() {
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
}

canvas::FontDescriptionPtr faceFont(const RegisteredFace& face, double size) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, face.family.c_str());
  pango_font_description_set_weight(description, static_cast<PangoWeight>(face.weight));
  pango_font_description_set_style(description, face.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // Absolute size is in Pango units, so the usable size is multiplied by PANGO_SCALE.
  pango_font_description_set_absolute_size(description, canvas::usableFontSize(size) * PANGO_SCALE);
  return canvas::adoptDescription(description);
}

// Files already added to fontconfig, by the checksum of their bytes, so that registering the same
// font twice adds it once.
std::unordered_map<std::string, RegisteredFace>& addedFiles() {
  // Allocated and never destroyed, so it is still usable during process exit.
  static auto* files = new std::unordered_map<std::string, RegisteredFace>();
  return *files;
}

}  // namespace

// The deterministic default font rules are added before any lookup is made.
FontManager::FontManager() : system_(std::make_unique<canvas::SystemFontLookup>()) { useDeterministicDefaultFont(); }

FontManager& FontManager::shared() {
  static FontManager* instance = new FontManager();
  return *instance;
}

std::shared_ptr<canvas::FontLookup> FontManager::sharedLookup() {
  // The deleter does nothing, so the canvas can hold the singleton without ever freeing it.
  return std::shared_ptr<canvas::FontLookup>(&shared(), [](canvas::FontLookup*) {});
}

std::string FontManager::key(const std::string& family, int weight, std::uint8_t style) {
  return family + "|" + std::to_string(weight) + "|" + std::to_string(static_cast<unsigned>(style));
}

bool FontManager::registerFont(const std::string& family, std::optional<double> weight,
                               const std::optional<std::string>& style, std::span<const std::uint8_t> data) {
  if (data.empty()) return false;
  const std::string sum = checksumOf(data);
  std::optional<RegisteredFace> face;
  {
    // Only the table read holds the lock; a repeat of the same bytes reuses the face and skips the
    // file and fontconfig work.
    std::lock_guard guard(lock_);
    auto known = addedFiles().find(sum);
    if (known != addedFiles().end()) face = known->second;
  }
  if (!face) {
    std::optional<std::string> path = writePrivateFontFile(data);
    if (!path) return false;
    face = queryFace(*path);
    if (!face || !FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(path->c_str()))) {
      // The descriptor is closed again, so bytes that are no usable font are not kept.
      releasePrivateFontFile(*path);
      return false;
    }
    fontsAdded();
    std::lock_guard guard(lock_);
    addedFiles().emplace(sum, *face);
    // The families fontconfig offers have changed.
    system_ = std::make_unique<canvas::SystemFontLookup>();
  }
  int cssWeight = 400;
  // Example: 1234.5 clamps to 1000; 650.4 rounds to 650.
  if (weight && std::isfinite(*weight)) cssWeight = static_cast<int>(std::lround(std::clamp(*weight, 1.0, 1000.0)));
  // Only the exact lowercase text counts; "Italic" gives code 0.
  const std::uint8_t styleCode = style && *style == "italic" ? 2 : 0;
  std::lock_guard guard(lock_);
  RegisteredFace recorded = *face;
  recorded.style = styleCode;
  // The face's own family from fontconfig is kept, while the caller's family forms the keys. Both
  // entries are overwritten by the latest registration.
  registered_[key(family, cssWeight, styleCode)] = recorded;
  registered_[family] = recorded;
  return true;
}

std::optional<RegisteredFace> FontManager::fallbackFace(const std::string& family, int weight,
                                                        std::uint8_t style) const {
  std::lock_guard guard(lock_);
  auto bare = registered_.find(family);
  if (bare == registered_.end()) return std::nullopt;
  if (bare->second.style == style) return bare->second;
  // The face registered last has another style: the nearest weight of the asked style, if any.
  const std::string prefix = family + "|";
  const std::string suffix = "|" + std::to_string(static_cast<unsigned>(style));
  std::optional<RegisteredFace> best;
  int bestDistance = 0;
  int bestWeight = 0;
  // Example: Brand|400|0 and Brand|700|0 are registered, then Brand|300|2 last. Weight 600, style
  // 0 misses the bare entry's style, and 700 (distance 100) beats 400 (200). At an equal distance,
  // the lighter weight wins.
  for (const auto& [k, v] : registered_) {
    if (k.size() <= prefix.size() + suffix.size() || k.compare(0, prefix.size(), prefix) != 0 ||
        k.compare(k.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string middle = k.substr(prefix.size(), k.size() - prefix.size() - suffix.size());
    // Only a middle of one to four digits counts as a weight, which keeps atoi in range.
    if (middle.empty() || middle.size() > 4 || middle.find_first_not_of("0123456789") != std::string::npos) continue;
    const int faceWeight = std::atoi(middle.c_str());
    const int distance = std::abs(faceWeight - weight);
    if (!best || distance < bestDistance || (distance == bestDistance && faceWeight < bestWeight)) {
      best = v;
      bestDistance = distance;
      bestWeight = faceWeight;
    }
  }
  return best ? best : std::optional<RegisteredFace>(bare->second);
}

std::optional<RegisteredFace> FontManager::entry(const std::string& key) const {
  std::lock_guard guard(lock_);
  auto found = registered_.find(key);
  if (found == registered_.end()) return std::nullopt;
  return found->second;
}

canvas::FontDescriptionPtr FontManager::font(const std::optional<std::string>& family, int weight,
                                             std::uint8_t style, double size) {
  // No family: the system font, with no style applied.
  if (!family) return canvas::systemFont(size, weight);
  std::optional<RegisteredFace> face = entry(key(*family, weight, style));
  if (!face) face = fallbackFace(*family, weight, style);
  if (face) return faceFont(*face, size);
  std::lock_guard guard(lock_);
  return system_->font(family, weight, style, size);
}

canvas::FontDescriptionPtr FontManager::italicized(const canvas::FontDescriptionPtr& font) {
  const char* family = pango_font_description_get_family(font.get());
  if (family == nullptr) return font;
  std::lock_guard guard(lock_);
  bool registeredFamily = false;
  bool hasItalic = false;
  for (const auto& [sum, face] : addedFiles()) {
    // Families are compared case-insensitively with the names fontconfig read from the added
    // files.
    if (g_ascii_strcasecmp(face.family.c_str(), family) != 0) continue;
    registeredFamily = true;
    hasItalic = hasItalic || face.italic;
  }
  if (!registeredFamily) return system_->italicized(font);
  // A registered family without an italic face keeps the font unchanged rather than having italic
  // asked of it.
  if (!hasItalic) return font;
  PangoFontDescription* description = pango_font_description_copy(font.get());
  pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
  return canvas::adoptDescription(description);
}

}  // namespace vantrel
