/*
 * Maps each host style property to its script name, value channel and host-reset flag through one
 * constant table indexed by the enum's value, so every lookup by case is a single array read. Name
 * lookup runs the other way, scanning the same table. The table must keep one row per case, in
 * declaration order; the static assertion ties the count to the last case, so a case added
 * anywhere but before the end, or a row out of order, gives wrong names and channels silently.
 */
#include "ui/cui_prop.h"

namespace vantrel {

namespace {

// One table row: the camelCase name, the channel the core delivers the value on, and whether the
// host restores its own default when the last value goes.
struct Row {
  std::string_view name;
  CuiChannel channel;
  bool hostReset;
};

constexpr CuiChannel F = CuiChannel::Float;
constexpr CuiChannel U = CuiChannel::UInt;
constexpr CuiChannel S = CuiChannel::String;

// In case order; the index is the case's value.
constexpr std::array<Row, kCuiPropCount> kRows = {{
    {"display", S, false},
    {"overflow", S, false},
    {"scrollDirection", F, false},
    {"borderWidth", F, false},
    {"borderTopWidth", F, false},
    {"borderRightWidth", F, false},
    {"borderBottomWidth", F, false},
    {"borderLeftWidth", F, false},
    {"borderHorizontalWidth", F, false},
    {"borderVerticalWidth", F, false},
    {"borderStartWidth", F, false},
    {"borderEndWidth", F, false},
    {"color", U, true},
    {"backgroundColor", U, false},
    {"borderColor", U, false},
    {"borderTopColor", U, false},
    {"borderRightColor", U, false},
    {"borderBottomColor", U, false},
    {"borderLeftColor", U, false},
    {"placeholderColor", U, true},
    {"refreshControlColor", U, true},
    {"tintColor", U, true},
    {"rippleColor", U, false},
    {"overlayColor", U, true},
    {"backgroundImage", S, false},
    {"backgroundSize", S, false},
    {"backgroundGradientStr", S, false},
    {"borderRadius", F, false},
    {"borderTopLeftRadius", F, false},
    {"borderTopRightRadius", F, false},
    {"borderBottomRightRadius", F, false},
    {"borderBottomLeftRadius", F, false},
    {"opacity", F, false},
    {"pointerEvents", S, false},
    {"fontSize", F, false},
    {"fontWeight", F, false},
    {"fontStyle", F, false},
    {"fontFamily", S, true},
    {"lineHeight", F, false},
    {"letterSpacing", F, false},
    {"textAlign", S, false},
    {"textDecoration", S, false},
    {"lineClamp", F, false},
    {"textOverflow", S, false},
    {"objectFit", S, false},
    {"placeholder", S, false},
    {"type", S, false},
    {"enterKey", S, false},
    {"autocapitalize", S, false},
    {"autocorrect", F, false},
    {"maxLength", F, false},
    {"keyboardShrink", F, false},
    {"keyboardDismiss", F, false},
    {"showScrollbar", F, false},
    {"overscrollMode", S, false},
    {"keyboardDismissMode", S, false},
    {"snap", S, false},
    {"sheetDetents", S, false},
    {"sheetDetent", F, false},
    {"sheetDismissible", F, false},
}};

// Fills an array with every case from 0 to kCuiPropCount - 1 at compile time, so allCuiProps can
// hand back a reference to a constant with no work at run time.
constexpr std::array<CuiProp, kCuiPropCount> makeAll() {
  std::array<CuiProp, kCuiPropCount> all{};
  for (std::size_t i = 0; i < kCuiPropCount; ++i) all[i] = static_cast<CuiProp>(i);
  return all;
}

constexpr std::array<CuiProp, kCuiPropCount> kAll = makeAll();

// The last case must be number kCuiPropCount - 1; a case added after sheetDismissible without
// raising the count, or the reverse, stops the build.
static_assert(static_cast<std::size_t>(CuiProp::sheetDismissible) + 1 == kCuiPropCount);

// The prop must be a declared case: its value is used directly as the table index.
const Row& row(CuiProp prop) { return kRows[static_cast<std::size_t>(prop)]; }

}  // namespace

std::string_view channelName(CuiChannel channel) {
  switch (channel) {
    case CuiChannel::Float: return "float";
    case CuiChannel::UInt: return "uint";
    case CuiChannel::String: return "string";
  }
  // Reached only for a value outside the three declared cases.
  return "float";
}

const std::array<CuiProp, kCuiPropCount>& allCuiProps() { return kAll; }

std::string_view rawValue(CuiProp prop) { return row(prop).name; }

// Linear scan over all rows; the first exact match wins and letter case counts. For example,
// "fontSize" matches row 34 and gives CuiProp::fontSize, while "fontsize" gives none.
std::optional<CuiProp> cuiPropFromRawValue(std::string_view name) {
  for (std::size_t i = 0; i < kCuiPropCount; ++i)
    if (kRows[i].name == name) return static_cast<CuiProp>(i);
  return std::nullopt;
}

CuiChannel channelOf(CuiProp prop) { return row(prop).channel; }

// True only for color, placeholderColor, refreshControlColor, tintColor, overlayColor and
// fontFamily.
bool hostReset(CuiProp prop) { return row(prop).hostReset; }

}  // namespace vantrel
