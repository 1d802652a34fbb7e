// The widget backdrop: kept by the widget root's node handle, since the colour usually arrives
// while the widget is being built, before its host exists.

#include "ui/appliers/appliers.h"

#include "ui/creator_ui_store.h"
#include "ui/decorations/color_hex32.h"
#include "ui/decorations/view_decorations.h"
#include "ui/screen/widget_host.h"

namespace vantrel::appliers {

void overlayColor(std::int32_t, CUINodeRef node, std::uint32_t packed) {
  const std::uint64_t key = handleValue(node);
  // Only live nodes: a stale handle must leave nothing behind for a later node at its address.
  if (!CreatorUIStore::getNode(key)) return;
  const platform::view::Color colour = colorFromHex32(packed);
  CreatorUIStore::widgetOverlayColors()[key] = colour;
  CreatorUIStore* store = CreatorUIStore::active();
  if (!store) return;
  if (auto host = store->widgetHosts.find(key); host != store->widgetHosts.end()) {
    setBackgroundColor(*host->second, colour);
    host->second->interceptsTaps = true;
  }
}

void resetOverlayColor(std::int32_t, CUINodeRef node) {
  const std::uint64_t key = handleValue(node);
  CreatorUIStore::widgetOverlayColors().erase(key);
  CreatorUIStore* store = CreatorUIStore::active();
  if (!store) return;
  if (auto host = store->widgetHosts.find(key); host != store->widgetHosts.end()) {
    setBackgroundColor(*host->second, platform::view::Color::clear());
    host->second->interceptsTaps = false;
  }
}

}  // namespace vantrel::appliers
