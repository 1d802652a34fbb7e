// The style entry points and the application of winning values.
#include "props_apply.h"

#include <cmath>
#include <cstring>
#include <string>
#include <unordered_set>

#include <yoga/Yoga.h>

#include "diagnostics.h"
#include "fnv_hash.h"
#include "yoga_edges.h"
#include "handlers.h"
#include "prop_registry.h"
#include "style_resolve.h"
#include "style_store.h"
#include "theme_vars.h"
#include "value_apply.h"

namespace cuicore {
namespace {

using cuiprops::PropMeta;

// The 3×3 identity sent straight to the matrix handler when transform resets, ahead of the
// registry's text default for transform.
constexpr float kIdentityMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Ids already reported. An unknown reset warns once per id for the life of the process, but the
// host reset handler still runs every time.
std::unordered_set<uint32_t> warnedUnknownReset;

// The Yoga edge of an edge-suffixed property family, or false when id is none of them.
struct EdgeIds {
  // One id for each Yoga edge of a family; edgeOf maps an id to the edge whose slot holds it.
  uint32_t left, top, right, bottom, start, end, horizontal, vertical, all;
};

constexpr EdgeIds kMarginIds = {
    propId("marginLeft"),  propId("marginTop"),        propId("marginRight"),
    propId("marginBottom"), propId("marginStart"),     propId("marginEnd"),
    propId("marginHorizontal"), propId("marginVertical"), propId("margin")};
constexpr EdgeIds kPaddingIds = {
    propId("paddingLeft"),  propId("paddingTop"),        propId("paddingRight"),
    propId("paddingBottom"), propId("paddingStart"),     propId("paddingEnd"),
    propId("paddingHorizontal"), propId("paddingVertical"), propId("padding")};
constexpr EdgeIds kBorderIds = {
    propId("borderLeftWidth"),  propId("borderTopWidth"),        propId("borderRightWidth"),
    propId("borderBottomWidth"), propId("borderStartWidth"),     propId("borderEndWidth"),
    propId("borderHorizontalWidth"), propId("borderVerticalWidth"), propId("borderWidth")};

// A linear scan of nine pairs. The registry's distinct-id check means that a registered id matches
// at most one slot.
bool edgeOf(const EdgeIds& ids, uint32_t id, YGEdge& edge) {
  const std::pair<uint32_t, YGEdge> table[] = {
      {ids.left, YGEdgeLeft},     {ids.top, YGEdgeTop},
      {ids.right, YGEdgeRight},   {ids.bottom, YGEdgeBottom},
      {ids.start, YGEdgeStart},   {ids.end, YGEdgeEnd},
      {ids.horizontal, YGEdgeHorizontal}, {ids.vertical, YGEdgeVertical},
      {ids.all, YGEdgeAll}};
  for (const auto& [candidate, yogaEdge] : table) {
    if (candidate == id) {
      edge = yogaEdge;
      return true;
    }
  }
  return false;
}

// propId is constexpr, so the hashed names can serve as case labels.
bool gutterOf(uint32_t id, YGGutter& gutter) {
  switch (id) {
    case propId("columnGap"): gutter = YGGutterColumn; return true;
    case propId("rowGap"): gutter = YGGutterRow; return true;
    case propId("gap"): gutter = YGGutterAll; return true;
    default: return false;
  }
}

// Numbers applied straight to a Yoga setter; false for other ids.
bool applyYogaNumber(CUINodeRef node, uint32_t id, float value) {
  // The case labels are compile-time hashes. If two of these names ever hashed to the same value,
  // this switch would fail to compile as duplicate labels.
  switch (id) {
    case propId("width"): YGNodeStyleSetWidth(node, value); return true;
    case propId("height"): YGNodeStyleSetHeight(node, value); return true;
    case propId("minWidth"): YGNodeStyleSetMinWidth(node, value); return true;
    case propId("maxWidth"): YGNodeStyleSetMaxWidth(node, value); return true;
    case propId("minHeight"): YGNodeStyleSetMinHeight(node, value); return true;
    case propId("maxHeight"): YGNodeStyleSetMaxHeight(node, value); return true;
    case propId("aspectRatio"): YGNodeStyleSetAspectRatio(node, value); return true;
    case propId("flexGrow"): YGNodeStyleSetFlexGrow(node, value); return true;
    case propId("flexShrink"): YGNodeStyleSetFlexShrink(node, value); return true;
    case propId("flexBasis"): YGNodeStyleSetFlexBasis(node, value); return true;
    default: break;
  }
  YGEdge edge;
  YGGutter gutter;
  // Position edges are tried first, then margin, padding, gap and border edges. The families use
  // different ids, so at most one branch takes the value.
  if (positionEdgeOf(id, edge)) {
    YGNodeStyleSetPosition(node, edge, value);
  } else if (edgeOf(kMarginIds, id, edge)) {
    YGNodeStyleSetMargin(node, edge, value);
  } else if (edgeOf(kPaddingIds, id, edge)) {
    YGNodeStyleSetPadding(node, edge, value);
  } else if (gutterOf(id, gutter)) {
    YGNodeStyleSetGap(node, gutter, value);
  } else if (edgeOf(kBorderIds, id, edge)) {
    // Border widths go both to Yoga, which needs them for layout, and to the host, which draws the
    // border.
    YGNodeStyleSetBorder(node, edge, value);
    // The host draws the border.
    invokeSetFloatHandler(node, id, value);
  } else {
    // false tells setFloat_internal to try the fontSize, colour and host paths.
    return false;
  }
  return true;
}

// Back to Yoga's defaults for a layout row.
void resetLayout(CUINodeRef node, uint32_t id) {
  // YGUndefined passed to a setter clears that value in Yoga.
  constexpr float kUndefined = YGUndefined;
  switch (id) {
    case propId("width"): YGNodeStyleSetWidthAuto(node); return;
    case propId("height"): YGNodeStyleSetHeightAuto(node); return;
    case propId("flexBasis"): YGNodeStyleSetFlexBasisAuto(node); return;
    // A min or max size may have been set as points or as a percent, so both setters are cleared.
    case propId("minWidth"):
      YGNodeStyleSetMinWidth(node, kUndefined);
      YGNodeStyleSetMinWidthPercent(node, kUndefined);
      return;
    case propId("maxWidth"):
      YGNodeStyleSetMaxWidth(node, kUndefined);
      YGNodeStyleSetMaxWidthPercent(node, kUndefined);
      return;
    case propId("minHeight"):
      YGNodeStyleSetMinHeight(node, kUndefined);
      YGNodeStyleSetMinHeightPercent(node, kUndefined);
      return;
    case propId("maxHeight"):
      YGNodeStyleSetMaxHeight(node, kUndefined);
      YGNodeStyleSetMaxHeightPercent(node, kUndefined);
      return;
    // Enum rows reset to fixed values. For example, flexDirection goes back to column, position to
    // relative and boxSizing to content-box.
    case propId("flexDirection"): YGNodeStyleSetFlexDirection(node, YGFlexDirectionColumn); return;
    case propId("justifyContent"): YGNodeStyleSetJustifyContent(node, YGJustifyFlexStart); return;
    case propId("alignItems"): YGNodeStyleSetAlignItems(node, YGAlignStretch); return;
    case propId("alignSelf"): YGNodeStyleSetAlignSelf(node, YGAlignAuto); return;
    case propId("flexWrap"): YGNodeStyleSetFlexWrap(node, YGWrapNoWrap); return;
    case propId("position"): YGNodeStyleSetPositionType(node, YGPositionTypeRelative); return;
    case propId("boxSizing"): YGNodeStyleSetBoxSizing(node, YGBoxSizingContentBox); return;
    default:
      // aspectRatio, flexGrow, flexShrink, positions, margins, paddings and gaps.
      applyYogaNumber(node, id, kUndefined);
      return;
  }
}

// Chooses how to reset a host row: transform by the identity matrix, then any row with a text
// default by that text, then colour rows by their number, then everything else by defaultNumber.
// Example: rippleColor is a colour row but has the text "default", so it takes the text branch;
// backgroundColor has no text and receives colour 0.
void resetHost(CUINodeRef node, const PropMeta& meta, bool& dynamic) {
  if (meta.id == propId("transform")) {
    invokeMatrixHandler(node, kIdentityMatrix);
  } else if (meta.defaultText) {
    setString_internal(node, meta.id, meta.defaultText, dynamic);
  } else if (cuiprops::isColorRow(&meta)) {
    // The default number itself (0), not the opaque form a script number takes.
    setUInt_internal(node, meta.id, static_cast<uint32_t>(meta.defaultNumber));
  } else {
    // For example, fontSize resets to 14. That goes through the fontSize branch of
    // setFloat_internal, which also updates ctx->fontSize and applies the dynamic values again.
    setFloat_internal(node, meta.id, meta.defaultNumber);
  }
}

}  // namespace

// Turns a script number into an opaque colour, for example 3368601 (0x336699) into 0x336699FF.
uint32_t packedColorFromNumber(float value) {
  // Fraction dropped; negative and NaN give 0, beyond 32 bits saturates.
  uint32_t bits = 0;
  // As a float this literal rounds to 2^32, so the test catches exactly the values that a uint32_t
  // cast could not hold.
  if (value >= 4294967295.0f) {
    bits = 0xFFFFFFFFu;
  } else if (value > 0.0f) {
    bits = static_cast<uint32_t>(value);
  }
  // Only the low 24 bits of bits survive the shift, and the low byte is always 0xFF. A saturated
  // value therefore gives 0xFFFFFFFF.
  return (bits << 8) | 0xFFu;
}

// The order of tests matters. Layout numbers go to Yoga first, then fontSize, then colour rows as
// packed colours, and everything else goes to the host float handler.
void setFloat_internal(CUINodeRef node, uint32_t id, float value) {
  if (applyYogaNumber(node, id, value)) return;
  if (id == propId("fontSize")) {
    invokeSetFloatHandler(node, id, value);
    if (NodeContext* ctx = contextOf(node)) {
      // The context is updated before applyDynamicValues runs, so the values it applies again see
      // the new size.
      ctx->fontSize = value;
      applyDynamicValues(node);
    }
    return;
  }
  // A plain number on a colour row is read as 0xRRGGBB and made opaque before it is sent as a
  // colour.
  if (cuiprops::isColorRow(cuiprops::findMeta(id))) {
    setUInt_internal(node, id, packedColorFromNumber(value));
    return;
  }
  invokeSetFloatHandler(node, id, value);
}

void setUInt_internal(CUINodeRef node, uint32_t id, uint32_t color) {
  invokeSetUIntHandler(node, id, color);
}

// A null text is treated as empty. Text that contains var( marks the value as dynamic even when it
// cannot be resolved, and in that case nothing is applied. Resolved text goes through this
// function again, so a variable that yields a colour still reaches colour parsing.
void setString_internal(CUINodeRef node, uint32_t id, const char* text, bool& dynamic) {
  if (!text) text = "";
  if (std::strstr(text, "var(")) {
    dynamic = true;
    std::string resolved;
    if (resolveThemeVars(text, resolved)) setString_internal(node, id, resolved.c_str(), dynamic);
    return;
  }
  // rippleColor is excluded, so that its keyword text (its registry default is "default") reaches
  // the keyword path instead of the colour parser.
  if (id != propId("rippleColor") && cuiprops::isColorRow(cuiprops::findMeta(id))) {
    setUInt_internal(node, id, getColor(text));
    return;
  }
  // Keywords are tried before the general value parser is given the full text and its length.
  if (applyStringKeyword(node, id, text, dynamic)) return;
  applyStringValue(node, id, text, std::strlen(text), dynamic);
}

void resetProp_internal(CUINodeRef node, uint32_t id, bool& dynamic) {
  const PropMeta* meta = cuiprops::findMeta(id);
  // An id that is not in the registry still goes to the host's reset handler, so properties known
  // only to the host can be cleared.
  if (!meta) {
    invokeResetHandler(node, id);
    if (warnedUnknownReset.insert(id).second) warnResetUnknownProperty(id);
    return;
  }
  switch (meta->kind) {
    case cuiprops::kKindLayout:
      resetLayout(node, id);
      return;
    case cuiprops::kKindHost:
      resetHost(node, *meta, dynamic);
      return;
    case cuiprops::kKindInherited: {
      // Copied: the theme's text may be replaced while we apply it.
      const std::string text = themeValue(meta->inheritKey);
      // When the theme has no value for the key, the host's reset handler decides what to do.
      if (!text.empty()) {
        setString_internal(node, id, text.c_str(), dynamic);
        // Marked dynamic even when the theme text has no var(), so that a theme change applies the
        // inherited value again.
        dynamic = true;
      } else {
        invokeResetHandler(node, id);
      }
      return;
    }
    case cuiprops::kKindHostColor:
      invokeResetHandler(node, id);
      return;
    // A gradient reset also clears the gradient text row, so no stale gradient text remains.
    case cuiprops::kKindGradient:
      invokeResetHandler(node, id);
      setString_internal(node, propId("backgroundGradientStr"), "", dynamic);
      return;
    // Resetting a shorthand does not clear its longhands. Instead, each one is resolved again
    // across the active layers, so a longhand set directly on another layer keeps its value.
    case cuiprops::kKindShorthand: {
      const NodeContext* ctx = contextOf(node);
      if (!ctx) return;
      for (uint8_t i = 0; i < meta->expandCount; ++i) {
        applyResolved(node, meta->expand[i], findWinner(*ctx, meta->expand[i]), dynamic);
      }
      return;
    }
    default:
      return;
  }
}

// No winner means reset, a float goes through the number path and a string through the text path.
// dynamic collects any var() use for the caller.
void applyResolved(CUINodeRef node, uint32_t id, const std::optional<StyleValue>& value,
                   bool& dynamic) {
  if (!value) {
    resetProp_internal(node, id, dynamic);
  } else if (const float* number = std::get_if<float>(&*value)) {
    setFloat_internal(node, id, *number);
  } else {
    setString_internal(node, id, std::get<std::string>(*value).c_str(), dynamic);
  }
}

}  // namespace cuicore

using namespace cuicore;

namespace {

// What enter resolves once for each external call: the canonical id and the node's record.
struct Entry {
  uint32_t id;
  NodeContext* ctx;
};

// Returns false for a null name or for a node without a record, such as the widget wrapper. The
// name is hashed and then resolved once through the alias table, so "mx" becomes marginHorizontal.
bool enter(CUINodeRef node, const char* name, Entry& entry) {
  if (!name) return false;
  entry.ctx = contextOf(node);
  if (!entry.ctx) return false;
  entry.id = cuiprops::resolveAlias(fnv1aCString(name));
  return true;
}

bool isShorthand(uint32_t id) {
  const cuiprops::PropMeta* meta = cuiprops::findMeta(id);
  return meta && meta->kind == cuiprops::kKindShorthand;
}

}  // namespace

extern "C" {

void setFloatExt(uint16_t layer, CUINodeRef node, const char* name, float value) {
  Entry entry;
  if (!enter(node, name, entry)) return;
  if (isShorthand(entry.id)) {
    desugarFloat(layer, node, *entry.ctx, entry.id, value);
    return;
  }
  // The value is stored on its layer first and applied only when insertStyle returns true.
  if (insertStyle(*entry.ctx, entry.id, layer, value)) setFloat_internal(node, entry.id, value);
}

void setStringExt(uint16_t layer, CUINodeRef node, const char* name, const char* value) {
  Entry entry;
  if (!enter(node, name, entry)) return;
  if (isShorthand(entry.id)) {
    // A border shorthand without text has a meaning of its own (width 1, transparent).
    desugarString(layer, node, *entry.ctx, entry.id, value);
    return;
  }
  // Null becomes empty text only after the shorthand check, because the border shorthands give a
  // null text a meaning of its own.
  if (!value) value = "";
  if (!insertStyle(*entry.ctx, entry.id, layer, value)) return;
  bool dynamic = false;
  setString_internal(node, entry.id, value, dynamic);
  // The id is recorded only when a var() was seen, so theme, viewport or font-size changes can
  // apply it again later.
  if (dynamic) addDynamicProp(*entry.ctx, entry.id);
}

}  // extern "C"
