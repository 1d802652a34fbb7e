#include "style_resolve.h"

#include <algorithm>
#include <string>
#include <vector>

#include <yoga/Yoga.h>

#include "fnv_hash.h"
#include "node_context.h"
#include "prop_registry.h"
#include "props_apply.h"
#include "style_store.h"
#include "viewport_units.h"

namespace cuicore {
namespace {

constexpr uint32_t kFontSize = propId("fontSize");

// Host callbacks may store new values while we apply, so walk a copy of the ids and look
// each up again.
std::vector<uint32_t> idsToReapply(const NodeContext& ctx, uint16_t oldLayer, uint16_t newLayer) {
  std::vector<uint32_t> ids;
  for (uint32_t id : ctx.styles.ids()) {
    if (ctx.styles.find(id, oldLayer) || ctx.styles.find(id, newLayer) ||
        hasDynamicProp(ctx, id)) {
      ids.push_back(id);
    }
  }
  return ids;
}

// The font size goes first: the values after it may be in em of the new size.
std::vector<uint32_t> fontSizeFirst(std::vector<uint32_t> ids) {
  auto at = std::find(ids.begin(), ids.end(), kFontSize);
  if (at != ids.end()) std::rotate(ids.begin(), at, at + 1);
  return ids;
}

// Marks a node as being re-applied for the guard's lifetime. Applying the font size inside
// would otherwise re-apply the node's dynamic values, which hold that font size, which would
// be applied again, without end.
class Reapplying {
 public:
  explicit Reapplying(NodeContext& ctx) : ctx_(ctx), was_(ctx.reapplying) { ctx.reapplying = true; }
  ~Reapplying() { ctx_.reapplying = was_; }
  Reapplying(const Reapplying&) = delete;
  Reapplying& operator=(const Reapplying&) = delete;

 private:
  NodeContext& ctx_;
  bool was_;
};

}  // namespace

void applyLayerToNodeOnResize(CUINodeRef node, uint16_t oldLayer, uint16_t newLayer) {
  if (NodeContext* ctx = contextOf(node)) {
    Reapplying guard(*ctx);
    for (uint32_t id : fontSizeFirst(idsToReapply(*ctx, oldLayer, newLayer))) {
      bool dynamic = false;
      applyResolved(node, id, findWinner(*ctx, id), dynamic);
      if (dynamic) addDynamicProp(*ctx, id);
    }
  }
  for (size_t i = 0; i < YGNodeGetChildCount(node); ++i) {
    applyLayerToNodeOnResize(YGNodeGetChild(node, i), oldLayer, newLayer);
  }
}

void reapplyViewportValues(CUINodeRef node) {
  if (NodeContext* ctx = contextOf(node)) {
    Reapplying guard(*ctx);
    const float fontSizeBefore = ctx->fontSize;
    for (uint32_t id : fontSizeFirst(ctx->dynamicProps)) {
      std::optional<StyleValue> winner = findWinner(*ctx, id);
      if (!winner) continue;
      const auto* text = std::get_if<std::string>(&*winner);
      if (!text) continue;
      // Once the font size has changed, every dynamic text may be in em of it.
      const bool fontSizeChanged = id != kFontSize && ctx->fontSize != fontSizeBefore;
      if (!fontSizeChanged && !mayDependOnViewport(*text)) continue;
      bool dynamic = false;
      setString_internal(node, id, text->c_str(), dynamic);
    }
  }
  for (size_t i = 0; i < YGNodeGetChildCount(node); ++i) {
    reapplyViewportValues(YGNodeGetChild(node, i));
  }
}

void applyDynamicValues(CUINodeRef node) {
  NodeContext* ctx = contextOf(node);
  // Inside a re-application of this node, the rest follows the font size there.
  if (!ctx || ctx->reapplying) return;
  Reapplying guard(*ctx);
  const std::vector<uint32_t> ids = ctx->dynamicProps;
  for (uint32_t id : ids) {
    if (id == kFontSize) continue;  // the value just applied
    std::optional<StyleValue> winner = findWinner(*ctx, id);
    if (!winner || !std::holds_alternative<std::string>(*winner)) continue;
    bool unused = false;
    setString_internal(node, id, std::get<std::string>(*winner).c_str(), unused);
  }
}

bool recalcPaddings(CUINodeRef node) {
  if (!node) return false;
  bool flag = false;
  if (NodeContext* ctx = contextOf(node)) {
    Reapplying guard(*ctx);
    for (uint32_t id : fontSizeFirst(ctx->dynamicProps)) {
      std::optional<StyleValue> winner = findWinner(*ctx, id);
      if (winner) {
        if (const auto* text = std::get_if<std::string>(&*winner)) {
          setString_internal(node, id, text->c_str(), flag);
        }
      } else {
        const cuiprops::PropMeta* meta = cuiprops::findMeta(id);
        if (meta && meta->kind == cuiprops::kKindInherited) resetProp_internal(node, id, flag);
      }
    }
  }
  for (size_t i = 0; i < YGNodeGetChildCount(node); ++i) {
    flag = recalcPaddings(YGNodeGetChild(node, i)) || flag;
  }
  return flag;
}

}  // namespace cuicore
