// Layout texts that are no length: "auto", percentages (a bare number counts as a
// percentage too) and the safe-area and comfort keywords of paddings and margins.
#include <cstring>

#include <yoga/Yoga.h>

#include "c_locale.h"
#include "core_state.h"
#include "fnv_hash.h"
#include "yoga_edges.h"
#include "node_context.h"
#include "style_store.h"
#include "value_apply.h"

namespace cuicore {
namespace {

// Tells setEdgePoints whether to write a margin or a padding.
enum class Box { Margin, Padding };

// One row per edge. safe is the current safe-area inset, and comfort is the larger of that and the
// edge's comfort inset.
struct EdgeInset {
  YGEdge edge;
  uint32_t ownProp;  // the single-edge property, which takes precedence
  float safe;
  float comfort;
};

// Example: safe 44 and comfort 16 give 44. If safe is NaN the comparison is false and comfort is
// returned.
float comfortOf(float safe, float comfort) { return safe > comfort ? safe : comfort; }

void setEdgePoints(CUINodeRef node, Box box, YGEdge edge, float points) {
  if (box == Box::Margin) {
    YGNodeStyleSetMargin(node, edge, points);
  } else {
    YGNodeStyleSetPadding(node, edge, points);
  }
}

// "comfort-x", "comfort-y", "safe-all" and "comfort-all"; false for any other text.
bool applyComfortKeyword(CUINodeRef node, Box box, uint32_t id, const char* text,
                         bool& dynamic) {
  const bool margin = box == Box::Margin;
  const uint32_t top = margin ? propId("marginTop") : propId("paddingTop");
  const uint32_t left = margin ? propId("marginLeft") : propId("paddingLeft");
  const uint32_t right = margin ? propId("marginRight") : propId("paddingRight");
  const uint32_t bottom = margin ? propId("marginBottom") : propId("paddingBottom");
  // The rows are rebuilt from the global insets on each call, so applying the property again after
  // the insets change writes the new values.
  const EdgeInset edges[] = {
      {YGEdgeTop, top, safeTop, comfortOf(safeTop, comfortTop)},
      {YGEdgeLeft, left, safeLeft, comfortOf(safeLeft, comfortLeft)},
      {YGEdgeRight, right, safeRight, comfortOf(safeRight, comfortRight)},
      {YGEdgeBottom, bottom, safeBottom, comfortOf(safeBottom, comfortBottom)},
  };
  // A keyword only counts on its matching property. "comfort-x" works only on *Horizontal,
  // "comfort-y" only on *Vertical, and "comfort-all" or "safe-all" only on margin or padding. For
  // example, "comfort-x" on "margin" falls through to return false.
  const bool horizontalId = id == propId("marginHorizontal") || id == propId("paddingHorizontal");
  const bool verticalId = id == propId("marginVertical") || id == propId("paddingVertical");
  const bool allId = id == propId("margin") || id == propId("padding");
  bool useSafe = false;
  bool wanted[4] = {false, false, false, false};  // top, left, right, bottom
  if (horizontalId && std::strcmp(text, "comfort-x") == 0) {
    wanted[1] = wanted[2] = true;
  } else if (verticalId && std::strcmp(text, "comfort-y") == 0) {
    wanted[0] = wanted[3] = true;
  } else if (allId && std::strcmp(text, "comfort-all") == 0) {
    wanted[0] = wanted[1] = wanted[2] = wanted[3] = true;
  } else if (allId && std::strcmp(text, "safe-all") == 0) {
    wanted[0] = wanted[1] = wanted[2] = wanted[3] = true;
    useSafe = true;
  } else {
    return false;
  }
  // Without a context no edge is skipped, so every wanted edge is written.
  const NodeContext* ctx = contextOf(node);
  for (int i = 0; i < 4; ++i) {
    if (!wanted[i]) continue;
    // An edge with its own value keeps it.
    if (ctx && hasActiveStyle(*ctx, edges[i].ownProp)) continue;
    setEdgePoints(node, box, edges[i].edge, useSafe ? edges[i].safe : edges[i].comfort);
  }
  // dynamic is set even when every wanted edge kept its own value.
  dynamic = true;
  return true;
}

// Only the first character decides: any text starting with 'a' counts as "auto".
bool isAuto(const char* text) { return text[0] == 'a'; }

float percentOf(const char* text) { return static_cast<float>(cAtof(text)); }

bool marginEdge(uint32_t id, YGEdge& edge) {
  switch (id) {
    case propId("marginLeft"): edge = YGEdgeLeft; return true;
    case propId("marginTop"): edge = YGEdgeTop; return true;
    case propId("marginRight"): edge = YGEdgeRight; return true;
    case propId("marginBottom"): edge = YGEdgeBottom; return true;
    case propId("marginHorizontal"): edge = YGEdgeHorizontal; return true;
    case propId("marginVertical"): edge = YGEdgeVertical; return true;
    case propId("margin"): edge = YGEdgeAll; return true;
    default: return false;
  }
}

bool paddingEdge(uint32_t id, YGEdge& edge) {
  switch (id) {
    case propId("paddingLeft"): edge = YGEdgeLeft; return true;
    case propId("paddingTop"): edge = YGEdgeTop; return true;
    case propId("paddingRight"): edge = YGEdgeRight; return true;
    case propId("paddingBottom"): edge = YGEdgeBottom; return true;
    case propId("paddingHorizontal"): edge = YGEdgeHorizontal; return true;
    case propId("paddingVertical"): edge = YGEdgeVertical; return true;
    case propId("padding"): edge = YGEdgeAll; return true;
    default: return false;
  }
}

}  // namespace

// Sizes are tried first, then position edges, margins and paddings; any other id returns false.
// The min and max sizes have no auto branch, so their text always goes to percentOf.
bool applyLayoutText(CUINodeRef node, uint32_t id, const char* text, bool& dynamic) {
  switch (id) {
    case propId("width"):
      isAuto(text) ? YGNodeStyleSetWidthAuto(node)
                   : YGNodeStyleSetWidthPercent(node, percentOf(text));
      return true;
    case propId("height"):
      isAuto(text) ? YGNodeStyleSetHeightAuto(node)
                   : YGNodeStyleSetHeightPercent(node, percentOf(text));
      return true;
    case propId("minWidth"): YGNodeStyleSetMinWidthPercent(node, percentOf(text)); return true;
    case propId("maxWidth"): YGNodeStyleSetMaxWidthPercent(node, percentOf(text)); return true;
    case propId("minHeight"): YGNodeStyleSetMinHeightPercent(node, percentOf(text)); return true;
    case propId("maxHeight"): YGNodeStyleSetMaxHeightPercent(node, percentOf(text)); return true;
    case propId("flexBasis"):
      isAuto(text) ? YGNodeStyleSetFlexBasisAuto(node)
                   : YGNodeStyleSetFlexBasisPercent(node, percentOf(text));
      return true;
    default: break;
  }
  YGEdge edge;
  if (positionEdgeOf(id, edge)) {
    isAuto(text) ? YGNodeStyleSetPositionAuto(node, edge)
                 : YGNodeStyleSetPositionPercent(node, edge, percentOf(text));
    return true;
  }
  if (marginEdge(id, edge)) {
    // A comfort or safe keyword is handled first; only other texts reach auto or percent.
    if (applyComfortKeyword(node, Box::Margin, id, text, dynamic)) return true;
    isAuto(text) ? YGNodeStyleSetMarginAuto(node, edge)
                 : YGNodeStyleSetMarginPercent(node, edge, percentOf(text));
    return true;
  }
  if (paddingEdge(id, edge)) {
    if (applyComfortKeyword(node, Box::Padding, id, text, dynamic)) return true;
    // Padding has no auto branch, so even an "a…" text is set as a percentage.
    YGNodeStyleSetPaddingPercent(node, edge, percentOf(text));
    return true;
  }
  return false;
}

}  // namespace cuicore
