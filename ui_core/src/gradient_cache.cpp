#include "gradient_cache.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "gradient_parser.h"
#include "viewport_units.h"

namespace cuicore {
namespace {

using GradientCacheEntry = GradientList;

// Keyed by the trimmed text itself, so that two texts never share an entry. Entries are
// never removed and the map keeps them in place as it grows: the arrays handed out stay
// valid for the life of the process.
std::unordered_map<std::string, GradientCacheEntry>& cache() {
  static std::unordered_map<std::string, GradientCacheEntry> entries;
  return entries;
}

GradientCacheEntry parseList(std::string_view text) {
  GradientCacheEntry entry;
  entry.ok = true;
  for (const gradient_detail::Segment& piece : gradient_detail::splitTopLevelCommas(text, 0)) {
    const std::string layer(gradient_detail::trim(piece.text));
    GradientParseResult result = parseGradientString(layer.c_str());
    if (!result.ok) {
      entry.ok = false;
      break;
    }
    entry.gradients.push_back(result.gradient);
    entry.stops.insert(entry.stops.end(), result.stops.begin(), result.stops.end());
  }
  return entry;
}

// Points each gradient at its run of the entry's stops, once the entry has its final place.
void linkStops(GradientCacheEntry& entry) {
  const CUIGradientStop* next = entry.stops.data();
  for (CUIGradient& gradient : entry.gradients) {
    gradient.stops = next;
    next += gradient.stopCount;
  }
}

}  // namespace

GradientList parseGradientList(const char* text) {
  GradientList list = parseList(gradient_detail::trim(text ? text : ""));
  if (list.ok) linkStops(list);
  return list;
}

bool gradientTextIsCacheable(const char* text) { return !mayDependOnViewport(text ? text : ""); }

const CUIGradient* getOrParseGradients(const char* text, uint32_t* count) {
  if (count) *count = 0;
  const GradientCacheEntry* entry = nullptr;
  if (!gradientTextIsCacheable(text)) {
    static GradientList latest;
    latest = parseGradientList(text);
    entry = &latest;
  } else {
    const std::string key(gradient_detail::trim(text ? text : ""));
    auto at = cache().find(key);
    if (at == cache().end()) {
      at = cache().emplace(key, parseList(key)).first;
      if (at->second.ok) linkStops(at->second);
    }
    entry = &at->second;
  }
  if (!entry->ok) return nullptr;
  if (count) *count = static_cast<uint32_t>(entry->gradients.size());
  return entry->gradients.data();
}

}  // namespace cuicore
