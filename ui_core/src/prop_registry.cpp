/*
 * Builds the constant property registry at compile time: each row's id is the hash of its name,
 * kMeta is sorted by id and kAlias by alias id, and static_asserts reject unsorted or colliding
 * ids before the program can run. findMeta and resolveAlias binary-search those sorted arrays, so
 * kRows may be listed in any order. Shorthand rows point into the kExpand arrays, and the order
 * inside each array is the order the shorthand code reads: width then colour for the border rows,
 * colour, image and gradient for background, and grow, shrink and basis for flex.
 */
#include "prop_registry.h"

#include <algorithm>

#include "fnv_hash.h"

namespace cuiprops {
namespace {

using cuicore::propId;

// Expansion lists need static storage, because a shorthand row keeps only a pointer to its list
// and the list's length.
constexpr uint32_t kExpand_border[] = {propId("borderWidth"), propId("borderColor")};
constexpr uint32_t kExpand_borderTop[] = {propId("borderTopWidth"), propId("borderTopColor")};
constexpr uint32_t kExpand_borderRight[] = {propId("borderRightWidth"),
                                            propId("borderRightColor")};
constexpr uint32_t kExpand_borderBottom[] = {propId("borderBottomWidth"),
                                             propId("borderBottomColor")};
constexpr uint32_t kExpand_borderLeft[] = {propId("borderLeftWidth"), propId("borderLeftColor")};
// Index 0 is the colour, 1 the image and 2 the gradient; background() and desugarFloat in the
// shorthand code write them by those positions.
constexpr uint32_t kExpand_background[] = {propId("backgroundColor"), propId("backgroundImage"),
                                           propId("backgroundGradient")};
// Grow, shrink, basis: flex() writes numbers into the first two and text into the third.
constexpr uint32_t kExpand_flex[] = {propId("flexGrow"), propId("flexShrink"),
                                     propId("flexBasis")};

// Every row is built here. The id is propId(name) worked out at compile time, expandCount is 0,
// inheritKey and expand are null, and name is kept for diagnostics. A null text means the row has
// no text default, and resetHost then resets it by colour or by number instead.
constexpr PropMeta row(const char* name, uint8_t kind, uint8_t flags = 0, float number = 0.0f,
                       const char* text = nullptr) {
  return PropMeta{propId(name), kind, flags, 0, number, text, nullptr, nullptr, name};
}

// A host row with a non-null defaultText, which resetHost applies through setString_internal. For
// example, overflow resets to the text "visible".
constexpr PropMeta text(const char* name, const char* defaultText) {
  return row(name, kKindHost, 0, 0.0f, defaultText);
}

// A host row that resets to defaultNumber. For example, opacity resets to 1 and fontWeight to 400.
constexpr PropMeta number(const char* name, float defaultNumber, uint8_t flags = 0) {
  return row(name, kKindHost, flags, defaultNumber);
}

// The theme key is the property's own name. Resetting color therefore looks up the theme variable
// named color, and falls back to the host reset handler when the theme gives nothing.
constexpr PropMeta inherited(const char* name, uint8_t flags) {
  PropMeta meta = row(name, kKindInherited, flags);
  meta.inheritKey = name;
  return meta;
}

// N comes from the bound of the array, so expandCount always matches the length of the list; the
// static_cast to uint8_t is enough for the lists of two or three ids above.
template <size_t N>
constexpr PropMeta shorthand(const char* name, const uint32_t (&list)[N]) {
  PropMeta meta = row(name, kKindShorthand);
  meta.expandCount = static_cast<uint8_t>(N);
  meta.expand = list;
  return meta;
}

// Length rows also carry the numeric flag.
constexpr uint8_t kLength = kFlagLength | kFlagNumeric;
constexpr uint8_t kNumeric = kFlagNumeric;
constexpr uint8_t kColor = kFlagColor;
// Short names for the two most common kinds, used only inside kRows.
constexpr uint8_t L = kKindLayout;
constexpr uint8_t H = kKindHost;

// Grouped by meaning, not by id; sortedRows puts them in id order. More initializers than
// kMetaCount will not compile.
constexpr std::array<PropMeta, kMetaCount> kRows = {{
    // Layout, applied to Yoga.
    row("width", L), row("height", L), row("minWidth", L), row("maxWidth", L),
    row("minHeight", L), row("maxHeight", L), row("aspectRatio", L), row("flexDirection", L),
    row("justifyContent", L), row("alignItems", L), row("alignSelf", L), row("flexWrap", L),
    row("flexGrow", L), row("flexShrink", L), row("flexBasis", L), row("position", L),
    row("boxSizing", L), row("left", L), row("top", L), row("right", L), row("bottom", L),
    row("start", L), row("end", L), row("inset", L), row("margin", L), row("marginTop", L),
    row("marginRight", L), row("marginBottom", L), row("marginLeft", L), row("marginStart", L),
    row("marginEnd", L), row("marginHorizontal", L), row("marginVertical", L),
    row("padding", L), row("paddingTop", L), row("paddingRight", L), row("paddingBottom", L),
    row("paddingLeft", L), row("paddingStart", L), row("paddingEnd", L),
    row("paddingHorizontal", L), row("paddingVertical", L), row("gap", L), row("rowGap", L),
    row("columnGap", L),
    // Host properties with registry defaults.
    text("display", "flex"), text("overflow", "visible"), text("scrollDirection", "vertical"),
    row("borderWidth", H, kLength), row("borderTopWidth", H, kLength),
    row("borderRightWidth", H, kLength), row("borderBottomWidth", H, kLength),
    row("borderLeftWidth", H, kLength), row("borderHorizontalWidth", H, kLength),
    row("borderVerticalWidth", H, kLength), row("borderStartWidth", H, kLength),
    row("borderEndWidth", H, kLength), row("backgroundColor", H, kColor),
    row("borderColor", H, kColor), row("borderTopColor", H, kColor),
    row("borderRightColor", H, kColor), row("borderBottomColor", H, kColor),
    row("borderLeftColor", H, kColor), row("rippleColor", H, kColor, 0.0f, "default"),
    text("backgroundImage", ""), text("backgroundSize", "cover"),
    text("backgroundGradientStr", ""), row("borderRadius", H, kLength),
    row("borderTopLeftRadius", H, kLength), row("borderTopRightRadius", H, kLength),
    row("borderBottomRightRadius", H, kLength), row("borderBottomLeftRadius", H, kLength),
    number("opacity", 1.0f, kNumeric), text("pointerEvents", "all"),
    text("transform", "identity"), number("fontSize", 14.0f, kLength),
    number("fontWeight", 400.0f, kNumeric), row("fontStyle", H),
    row("lineHeight", H, kLength, 0.0f, "normal"), row("letterSpacing", H, kLength),
    text("textAlign", "start"), text("textDecoration", "none"), number("lineClamp", 0.0f),
    text("textOverflow", "ellipsis"), text("objectFit", "cover"), text("placeholder", ""),
    text("type", "text"), text("enterKey", "done"), text("autocapitalize", "sentences"),
    number("autocorrect", 1.0f), number("maxLength", 0.0f), number("keyboardShrink", 1.0f),
    row("keyboardDismiss", H), text("keyboardDismissMode", "interactive"),
    number("showScrollbar", 1.0f), text("overscrollMode", "default"), text("snap", "none"),
    text("sheetDetents", ""), row("sheetDetent", H), number("sheetDismissible", 1.0f),
    // Inherited from the theme when no layer holds a value.
    inherited("color", kColor), inherited("fontFamily", 0),
    // Host colours without a default.
    row("tintColor", kKindHostColor, kColor), row("placeholderColor", kKindHostColor, kColor),
    row("refreshControlColor", kKindHostColor, kColor),
    row("overlayColor", kKindHostColor, kColor),
    row("backgroundGradient", kKindGradient),
    // Shorthands.
    shorthand("border", kExpand_border), shorthand("borderTop", kExpand_borderTop),
    shorthand("borderRight", kExpand_borderRight), shorthand("borderBottom", kExpand_borderBottom),
    shorthand("borderLeft", kExpand_borderLeft), shorthand("background", kExpand_background),
    shorthand("flex", kExpand_flex),
}};

// Runs during constant evaluation, because std::sort is constexpr since C++20. kMeta is therefore
// already sorted when the program starts, and findMeta needs no setup.
constexpr std::array<PropMeta, kMetaCount> sortedRows() {
  std::array<PropMeta, kMetaCount> rows = kRows;
  std::sort(rows.begin(), rows.end(),
            [](const PropMeta& a, const PropMeta& b) { return a.id < b.id; });
  return rows;
}

// The alias name and the canonical name are hashed the same way as the registry rows, so a hashed
// name taken from a script can be looked up directly.
constexpr PropAlias alias(const char* name, const char* canonical) {
  return PropAlias{propId(name), propId(canonical)};
}

// Sorted by alias id so that resolveAlias can binary-search it. For example, px maps to
// paddingHorizontal and bgGradient to backgroundGradient.
constexpr std::array<PropAlias, kAliasCount> sortedAliases() {
  std::array<PropAlias, kAliasCount> rows = {{
      alias("m", "margin"), alias("mt", "marginTop"), alias("mr", "marginRight"),
      alias("mb", "marginBottom"), alias("ml", "marginLeft"), alias("mx", "marginHorizontal"),
      alias("my", "marginVertical"), alias("p", "padding"), alias("pt", "paddingTop"),
      alias("pr", "paddingRight"), alias("pb", "paddingBottom"), alias("pl", "paddingLeft"),
      alias("px", "paddingHorizontal"), alias("py", "paddingVertical"),
      alias("bgColor", "backgroundColor"), alias("bgImage", "backgroundImage"),
      alias("bgGradient", "backgroundGradient"), alias("bgSize", "backgroundSize"),
  }};
  std::sort(rows.begin(), rows.end(),
            [](const PropAlias& a, const PropAlias& b) { return a.alias < b.alias; });
  return rows;
}

// Each neighbouring pair must compare strictly less. An equal pair, which means two names with the
// same hash, fails just as an out-of-order pair does. The arrays are sorted just before, so in
// practice only a collision can make this false.
template <typename T, size_t N, typename Key>
constexpr bool strictlyAscending(const std::array<T, N>& rows, Key key) {
  for (size_t i = 1; i < N; ++i) {
    if (!(key(rows[i - 1]) < key(rows[i]))) return false;
  }
  return true;
}

}  // namespace

constexpr std::array<PropMeta, kMetaCount> kMeta = sortedRows();
constexpr std::array<PropAlias, kAliasCount> kAlias = sortedAliases();

// Distinct ids: no two names of the registry share a hash.
static_assert(strictlyAscending(kMeta, [](const PropMeta& m) { return m.id; }));
// This compares aliases only with each other; collisions with kMeta ids are checked by the
// assertion above it.
static_assert(strictlyAscending(kAlias, [](const PropAlias& a) { return a.alias; }));

// lower_bound returns the first row whose id is not below the key. Only an exact match is
// returned, so any unknown id gives null. The pointer points into the constant kMeta and stays
// valid for the whole program.
const PropMeta* findMeta(uint32_t id) {
  auto at = std::lower_bound(kMeta.begin(), kMeta.end(), id,
                             [](const PropMeta& meta, uint32_t key) { return meta.id < key; });
  return (at != kMeta.end() && at->id == id) ? &*at : nullptr;
}

// The same search over kAlias. A hit returns canonical without looking it up again, so resolution
// stops after one step. An id that is not in the table, including every canonical name, comes back
// unchanged.
uint32_t resolveAlias(uint32_t id) {
  auto at = std::lower_bound(kAlias.begin(), kAlias.end(), id,
                             [](const PropAlias& a, uint32_t key) { return a.alias < key; });
  return (at != kAlias.end() && at->alias == id) ? at->canonical : id;
}

}  // namespace cuiprops
