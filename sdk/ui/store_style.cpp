#include "ui/store_style.h"

#include "ui/creator_ui_store.h"
#include "ui/decorations/color_hex32.h"
#include "ui/nodes/node_kinds.h"
#include "ui/screen/ui_screen.h"

#include <string>

namespace vantrel {

namespace {

// Every text view of every screen, then of every widget.
template <class Body>
void forEachTextView(Body body) {
  for (const auto* list : {&CreatorUIStore::screens(), &CreatorUIStore::widgets()}) {
    for (const std::shared_ptr<UIScreen>& screen : *list) {
      for (const NodeTable::Entry& entry : screen->nodes)
        if (auto* text = dynamic_cast<NodeTextStyling*>(entry.second.get())) body(*entry.second, *text);
    }
  }
}

}  // namespace

std::int64_t measureFunc(std::int32_t screenId, CUINodeRef nodePtr, float width, std::uint8_t widthMode,
                         float height, std::uint8_t heightMode) {
  // Runs for every measured node of every pass: two lookups, no allocation, no reference counting.
  const auto& list = screenId >= 0 ? CreatorUIStore::screens() : CreatorUIStore::widgets();
  const auto index = static_cast<std::size_t>(screenId >= 0 ? screenId : ~screenId);
  UIScreen* screen = index < list.size() ? list[index].get() : nullptr;
  NodeProtocol* view = screen ? screen->node(nodePtr) : nullptr;
  return view ? view->measure(width, widthMode, height, heightMode) : 0;
}

void CreatorUIStore::onFontRegistered() {
  forEachTextView([](NodeProtocol& node, NodeTextStyling& text) {
    text.invalidateResolvedFont();
    if (nodeHasMeasure(node.nodePtr())) markNodeDirty(node.nodePtr());
  });
  flushAllNow();
}

void CreatorUIStore::applyTextDefaults(bool fontChanged) {
  std::optional<platform::view::Color> color;
  const std::string colorText = getThemeValue("color");
  // A text that is no colour counts as no colour rather than a transparent one.
  if (!colorText.empty()) {
    if (const std::uint32_t packed = getColor(colorText.c_str()); packed != 0 || colorText == "transparent")
      color = colorFromHex32(packed);
  }
  std::optional<std::string> fontFamily;
  if (std::string family = getThemeValue("fontFamily"); !family.empty()) fontFamily = std::move(family);

  forEachTextView([&](NodeProtocol& node, NodeTextStyling& text) {
    text.applyThemeDefaults(color, fontFamily);
    if (fontChanged && nodeHasMeasure(node.nodePtr())) markNodeDirty(node.nodePtr());
  });
}

}  // namespace vantrel
