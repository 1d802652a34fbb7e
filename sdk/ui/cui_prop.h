#pragma once
// The host style properties: the properties the style core hands to the host by name, each with
// the value channel the core delivers it on and whether the host restores its own default when
// the property loses its last value. Names, order, channels and reset flags are fixed: the
// core's registry and the property appliers are keyed by them.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vantrel {

enum class CuiChannel { Float, UInt, String };

// The channel as the registry's own word: "float", "uint" or "string".
std::string_view channelName(CuiChannel channel);

enum class CuiProp {
  display, overflow, scrollDirection,
  borderWidth, borderTopWidth, borderRightWidth, borderBottomWidth, borderLeftWidth,
  borderHorizontalWidth, borderVerticalWidth, borderStartWidth, borderEndWidth,
  color, backgroundColor, borderColor, borderTopColor, borderRightColor, borderBottomColor, borderLeftColor,
  placeholderColor, refreshControlColor, tintColor, rippleColor, overlayColor,
  backgroundImage, backgroundSize, backgroundGradientStr,
  borderRadius, borderTopLeftRadius, borderTopRightRadius, borderBottomRightRadius, borderBottomLeftRadius,
  opacity, pointerEvents,
  fontSize, fontWeight, fontStyle, fontFamily, lineHeight, letterSpacing,
  textAlign, textDecoration, lineClamp, textOverflow, objectFit,
  placeholder, type, enterKey, autocapitalize, autocorrect, maxLength, keyboardShrink, keyboardDismiss,
  showScrollbar, overscrollMode, keyboardDismissMode, snap, sheetDetents, sheetDetent, sheetDismissible,
};

inline constexpr std::size_t kCuiPropCount = 60;

// Every case in declaration order.
const std::array<CuiProp, kCuiPropCount>& allCuiProps();

// The camelCase name, as scripts write it.
std::string_view rawValue(CuiProp prop);
// The case whose name is exactly `name` (letter case included); none otherwise.
std::optional<CuiProp> cuiPropFromRawValue(std::string_view name);
CuiChannel channelOf(CuiProp prop);
bool hostReset(CuiProp prop);

}  // namespace vantrel
