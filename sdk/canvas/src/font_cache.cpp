#include "canvas/text_renderer.h"

namespace vantrel::canvas {

std::shared_ptr<const ResolvedFont> FontCache::font(const std::string& text) {
  auto found = fonts_.find(text);
  if (found != fonts_.end()) return found->second;
  auto resolved = std::make_shared<ResolvedFont>(text_.resolve(resolveCanvasFont(parseCanvasFont(text), *lookup_)));
  // A script that makes up a new font text for every draw must not grow the cache without end.
  if (fonts_.size() >= 1024) fonts_.clear();
  return fonts_.emplace(text, std::move(resolved)).first->second;
}

void FontCache::clear() { fonts_.clear(); }

void FontCache::setLookup(std::shared_ptr<FontLookup> lookup) {
  lookup_ = std::move(lookup);
  fonts_.clear();
}

}  // namespace vantrel::canvas
