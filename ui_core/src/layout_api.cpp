// Layout passes, viewport units, orientation, safe-area insets and the queries after a pass.
#include <algorithm>
#include <cmath>
#include <vector>

#include <yoga/Yoga.h>

#include "core_state.h"
#include "node_context.h"
#include "style_resolve.h"
#include "ui_core.h"
#include "vlist_lookup.h"

namespace cuicore {
namespace {

bool sameUnit(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

struct ConditionChange {
  uint16_t oldCondition;
  bool viewportChanged;
};

// Sets the viewport units and the orientation; says what they were.
ConditionChange updateCondition(float width, float height) {
  const float before[] = {vw, vh, vmin, vmax};
  vw = width / 100.0f;
  vh = height / 100.0f;
  // A comparison with NaN is false: both then take vw.
  vmin = vh < vw ? vh : vw;
  vmax = vh > vw ? vh : vw;
  const uint16_t old = current_condition;
  current_condition = height > width ? kLayerPortrait : kLayerLandscape;
  const bool changed = !sameUnit(before[0], vw) || !sameUnit(before[1], vh) ||
                       !sameUnit(before[2], vmin) || !sameUnit(before[3], vmax);
  return ConditionChange{old, changed};
}

// Every live tree (screens, widgets, virtual-list items) shows the new viewport, not only
// the tree laid out last: values left from the old one would be plainly wrong.
void reresolveLiveRoots(ConditionChange change) {
  const bool flipped = change.oldCondition != current_condition;
  if (!flipped && !change.viewportChanged) return;
  // A copy: host callbacks may free roots or make new ones while we apply.
  const std::vector<CUINodeRef> roots = liveRoots;
  for (CUINodeRef root : roots) {
    if (std::find(liveRoots.begin(), liveRoots.end(), root) == liveRoots.end()) continue;
    if (flipped) {
      applyLayerToNodeOnResize(root, change.oldCondition, current_condition);
    } else {
      reapplyViewportValues(root);
    }
  }
}

}  // namespace
}  // namespace cuicore

using namespace cuicore;

extern "C" {

void calculate(CUINodeRef root, float width, float height) {
  if (!root) return;
  reresolveLiveRoots(updateCondition(width, height));
  cachedRoot = root;
  YGNodeCalculateLayout(root, width, height, YGDirectionLTR);
}

void setConditionValue(CUINodeRef, float width, float height) {
  reresolveLiveRoots(updateCondition(width, height));
}

void calculateWidget(CUINodeRef widgetRoot, float width, float height) {
  if (!widgetRoot) return;
  YGNodeStyleSetPositionType(widgetRoot, YGPositionTypeAbsolute);
  YGNodeRef wrapper = YGNodeGetParent(widgetRoot);
  if (!wrapper) {
    wrapper = YGNodeNew();
    YGNodeStyleSetOverflow(wrapper, YGOverflowHidden);
    YGNodeStyleSetJustifyContent(wrapper, YGJustifyCenter);
    YGNodeStyleSetAlignItems(wrapper, YGAlignCenter);
    YGNodeInsertChild(wrapper, widgetRoot, 0);
  } else if (contextOf(wrapper)) {
    // Not a widget root: its parent is a tree node, not our wrapper.
    return;
  }
  YGNodeCalculateLayout(wrapper, width, height, YGDirectionLTR);
}

void freeWidget(CUINodeRef widgetRoot) {
  if (!widgetRoot) return;
  YGNodeRef wrapper = YGNodeGetParent(widgetRoot);
  // Only the context-less wrapper is ours to free here; a tree parent stays.
  if (wrapper && !contextOf(wrapper)) {
    YGNodeRemoveChild(wrapper, widgetRoot);
    YGNodeFree(wrapper);
  }
  freeNode(widgetRoot);
}

void setSafePaddings(CUINodeRef root, float top, float right, float bottom, float left) {
  // NaN != NaN, so a NaN always counts as a change.
  const bool changed =
      top != safeTop || right != safeRight || bottom != safeBottom || left != safeLeft;
  safeTop = top;
  safeRight = right;
  safeBottom = bottom;
  safeLeft = left;
  if (root) {
    recalcPaddings(root);
    return;
  }
  if (!changed) return;
  // By index: a host callback may free a root while we walk.
  for (size_t i = 0; i < liveRoots.size(); ++i) recalcPaddings(liveRoots[i]);
}

void markNodeDirty(CUINodeRef node) {
  // Yoga aborts when a node without a measure function is marked; ignore those.
  if (node && YGNodeHasMeasureFunc(node)) YGNodeMarkDirty(node);
}

bool nodeHasMeasure(CUINodeRef node) { return node && YGNodeHasMeasureFunc(node); }

bool hasNewLayout(CUINodeRef node) {
  if (!node || !YGNodeGetHasNewLayout(node)) return false;
  YGNodeSetHasNewLayout(node, false);
  return true;
}

CUILayout getLayout(CUINodeRef node) {
  if (!node) return CUILayout{0, 0, 0, 0};
  return CUILayout{YGNodeLayoutGetLeft(node), YGNodeLayoutGetTop(node),
                   YGNodeLayoutGetWidth(node), YGNodeLayoutGetHeight(node)};
}

CUIEdgeInsets getContentInsets(CUINodeRef node) {
  if (!node) return CUIEdgeInsets{0, 0, 0, 0};
  auto edge = [node](YGEdge e) { return YGNodeLayoutGetPadding(node, e) + YGNodeLayoutGetBorder(node, e); };
  return CUIEdgeInsets{edge(YGEdgeTop), edge(YGEdgeRight), edge(YGEdgeBottom), edge(YGEdgeLeft)};
}

float getContentHeight(CUINodeRef node) {
  if (!node) return 0.0f;
  float listHeight = 0.0f;
  if (vlistContentHeight(node, listHeight)) return listHeight;
  float h = 0.0f;
  const size_t count = YGNodeGetChildCount(node);
  for (size_t i = 0; i < count; ++i) {
    YGNodeRef child = YGNodeGetChild(node, i);
    const float sum = YGNodeLayoutGetTop(child) + YGNodeLayoutGetHeight(child) +
                      YGNodeLayoutGetMargin(child, YGEdgeBottom);
    // Written so that a NaN sum replaces h, and the next sum replaces the NaN.
    if (!(sum < h)) h = sum;
  }
  return h + YGNodeLayoutGetPadding(node, YGEdgeBottom);
}

}  // extern "C"
