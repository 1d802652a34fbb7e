#include "style_resolve.h"

#include <string>
#include <vector>

#include <yoga/Yoga.h>

#include "node_context.h"
#include "prop_registry.h"
#include "props_apply.h"
#include "style_store.h"
#include "viewport_units.h"

namespace cuicore {
namespace {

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

}  // namespace

void applyLayerToNodeOnResize(CUINodeRef node, uint16_t oldLayer, uint16_t newLayer) {
  if (NodeContext* ctx = contextOf(node)) {
    for (uint32_t id : idsToReapply(*ctx, oldLayer, newLayer)) {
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
    const std::vector<uint32_t> ids = ctx->dynamicProps;
    for (uint32_t id : ids) {
      std::optional<StyleValue> winner = findWinner(*ctx, id);
      if (!winner) continue;
      const auto* text = std::get_if<std::string>(&*winner);
      if (!text || !mayDependOnViewport(*text)) continue;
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
  if (!ctx) return;
  const std::vector<uint32_t> ids = ctx->dynamicProps;
  for (uint32_t id : ids) {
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
    const std::vector<uint32_t> ids = ctx->dynamicProps;
    for (uint32_t id : ids) {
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
