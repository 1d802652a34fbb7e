// Keyword values of the thirteen keyword properties: Yoga enumerations and host calls.
#include <cstring>

#include <yoga/Yoga.h>

#include "c_locale.h"
#include "fnv_hash.h"
#include "handlers.h"
#include "value_apply.h"

namespace cuicore {
namespace {

// Each of these maps a keyword hash to a Yoga value. For any other hash it returns false and
// leaves out unset, and the caller then skips the Yoga call.
bool flexDirectionOf(uint32_t hash, YGFlexDirection& out) {
  switch (hash) {
    case fnv1a("column"): out = YGFlexDirectionColumn; return true;
    case fnv1a("column-reverse"): out = YGFlexDirectionColumnReverse; return true;
    case fnv1a("row"): out = YGFlexDirectionRow; return true;
    case fnv1a("row-reverse"): out = YGFlexDirectionRowReverse; return true;
    default: return false;
  }
}

bool justifyOf(uint32_t hash, YGJustify& out) {
  switch (hash) {
    case fnv1a("flex-start"): out = YGJustifyFlexStart; return true;
    case fnv1a("center"): out = YGJustifyCenter; return true;
    case fnv1a("flex-end"): out = YGJustifyFlexEnd; return true;
    case fnv1a("space-between"): out = YGJustifySpaceBetween; return true;
    case fnv1a("space-around"): out = YGJustifySpaceAround; return true;
    case fnv1a("space-evenly"): out = YGJustifySpaceEvenly; return true;
    default: return false;
  }
}

// alignItems takes no "auto"; alignSelf does.
bool alignOf(uint32_t hash, bool allowAuto, YGAlign& out) {
  switch (hash) {
    case fnv1a("auto"):
      if (!allowAuto) return false;
      out = YGAlignAuto;
      return true;
    case fnv1a("flex-start"): out = YGAlignFlexStart; return true;
    case fnv1a("center"): out = YGAlignCenter; return true;
    case fnv1a("flex-end"): out = YGAlignFlexEnd; return true;
    case fnv1a("stretch"): out = YGAlignStretch; return true;
    case fnv1a("baseline"): out = YGAlignBaseline; return true;
    default: return false;
  }
}

bool wrapOf(uint32_t hash, YGWrap& out) {
  switch (hash) {
    case fnv1a("nowrap"): out = YGWrapNoWrap; return true;
    case fnv1a("wrap"): out = YGWrapWrap; return true;
    case fnv1a("wrap-reverse"): out = YGWrapWrapReverse; return true;
    default: return false;
  }
}

bool positionOf(uint32_t hash, YGPositionType& out) {
  switch (hash) {
    case fnv1a("static"): out = YGPositionTypeStatic; return true;
    case fnv1a("relative"): out = YGPositionTypeRelative; return true;
    case fnv1a("absolute"): out = YGPositionTypeAbsolute; return true;
    default: return false;
  }
}

bool overflowOf(uint32_t hash, YGOverflow& out) {
  switch (hash) {
    case fnv1a("visible"): out = YGOverflowVisible; return true;
    case fnv1a("hidden"): out = YGOverflowHidden; return true;
    case fnv1a("scroll"): out = YGOverflowScroll; return true;
    default: return false;
  }
}

bool same(const char* text, const char* keyword) { return std::strcmp(text, keyword) == 0; }

}  // namespace

// The text is hashed once and every keyword table compares against that hash. The function returns
// true for each of the thirteen ids even when the text matches no keyword, so an unknown value is
// swallowed. It returns false only for other ids. The unnamed flag is never set here.
bool applyStringKeyword(CUINodeRef node, uint32_t id, const char* text, bool&) {
  const uint32_t hash = fnv1aCString(text);
  switch (id) {
    case propId("flexDirection"): {
      YGFlexDirection value;
      if (flexDirectionOf(hash, value)) YGNodeStyleSetFlexDirection(node, value);
      return true;
    }
    case propId("justifyContent"): {
      YGJustify value;
      if (justifyOf(hash, value)) YGNodeStyleSetJustifyContent(node, value);
      return true;
    }
    case propId("alignItems"):
    case propId("alignSelf"): {
      // alignOf accepts "auto" only when self is true, so "alignItems: auto" changes nothing.
      const bool self = id == propId("alignSelf");
      YGAlign value;
      if (alignOf(hash, self, value)) {
        if (self) {
          YGNodeStyleSetAlignSelf(node, value);
        } else {
          YGNodeStyleSetAlignItems(node, value);
        }
      }
      return true;
    }
    case propId("flexWrap"): {
      YGWrap value;
      if (wrapOf(hash, value)) YGNodeStyleSetFlexWrap(node, value);
      return true;
    }
    case propId("position"): {
      YGPositionType value;
      if (positionOf(hash, value)) YGNodeStyleSetPositionType(node, value);
      return true;
    }
    case propId("fontStyle"):
      // The host receives fontStyle as a float: 0 for "normal" or "default", 2 for "italic". Any
      // other text sends nothing.
      if (hash == fnv1a("normal") || hash == fnv1a("default")) {
        invokeSetFloatHandler(node, id, 0);
      } else if (hash == fnv1a("italic")) {
        invokeSetFloatHandler(node, id, 2);
      }
      return true;
    case propId("overflow"): {
      YGOverflow value;
      if (overflowOf(hash, value)) YGNodeStyleSetOverflow(node, value);
      // The host gets the raw text even when Yoga did not know the keyword.
      invokeSetStringHandler(node, id, text);
      return true;
    }
    case propId("fontWeight"): {
      float weight = 0;
      if (hash == fnv1a("bold")) {
        weight = 700;
      } else if (hash == fnv1a("normal")) {
        weight = 400;
      } else {
        // Any text other than "bold" or "normal" is read as a number, so "600" sends 600.
        weight = static_cast<float>(cAtof(text));
      }
      invokeSetFloatHandler(node, id, weight);
      return true;
    }
    // These texts are compared with strcmp, not by hash. "horizontal" sets row direction and sends
    // 2, and "vertical" sets column and sends 1. "all" sends 3 and leaves the direction as it was.
    // Each of the three turns on scrolling; any other text does nothing.
    case propId("scrollDirection"):
      if (same(text, "horizontal")) {
        YGNodeStyleSetFlexDirection(node, YGFlexDirectionRow);
        YGNodeStyleSetOverflow(node, YGOverflowScroll);
        invokeSetFloatHandler(node, id, 2);
      } else if (same(text, "vertical")) {
        YGNodeStyleSetFlexDirection(node, YGFlexDirectionColumn);
        YGNodeStyleSetOverflow(node, YGOverflowScroll);
        invokeSetFloatHandler(node, id, 1);
      } else if (same(text, "all")) {
        invokeSetFloatHandler(node, id, 3);
        YGNodeStyleSetOverflow(node, YGOverflowScroll);
      }
      return true;
    case propId("boxSizing"):
      if (same(text, "border-box")) {
        YGNodeStyleSetBoxSizing(node, YGBoxSizingBorderBox);
      } else if (same(text, "content-box")) {
        YGNodeStyleSetBoxSizing(node, YGBoxSizingContentBox);
      }
      return true;
    // A text such as "grid" leaves Yoga's display unchanged but is still passed to the host.
    case propId("display"):
      if (same(text, "flex")) {
        YGNodeStyleSetDisplay(node, YGDisplayFlex);
      } else if (same(text, "none")) {
        YGNodeStyleSetDisplay(node, YGDisplayNone);
      }
      invokeSetStringHandler(node, id, text);
      return true;
    case propId("rippleColor"):
      // "default" sends a fixed color; every other text goes through getColor.
      invokeSetUIntHandler(node, id, same(text, "default") ? 0x64FFFFFFu : getColor(text));
      return true;
    default:
      return false;
  }
}

}  // namespace cuicore
