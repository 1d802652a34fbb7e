/*
 * Builds the host's table of style properties and registers it with the style core. impl maps each
 * CuiProp either to an apply function on the float, uint or string channel, with an optional reset
 * function, or to a reason it is not supported here. registerTable walks every property from
 * allCuiProps and records the unsupported ones. It registers each apply function under the
 * property's raw name, reports any channel that differs from the registry's channelOf, and checks
 * reset functions against hostReset. After the loop it binds the matrix, gradient and
 * gradient-reset channels and prints each problem; registerAll installs the background image hooks
 * and node classes before running the table.
 */
#include "ui/appliers/ui_props.h"

#include "ui/appliers/appliers.h"
#include "ui/background/background_image.h"
#include "ui/nodes/node_button.h"
#include "ui/nodes/node_image.h"
#include "ui/nodes/node_input.h"
#include "ui/nodes/node_native.h"
#include "ui/nodes/node_scrollable.h"
#include "ui/nodes/node_text.h"
#include "ui/nodes/node_text_area.h"
#include "ui/nodes/node_video.h"
#include "ui/nodes/node_vlist.h"

#include "platform/print_line.h"

namespace vantrel::UIProps {

namespace {

namespace a = appliers;

// The three builders differ only in the handler type they accept, which picks the variant
// alternative: float at index 0, uint at 1 and string at 2. kindWord and kindChannel depend on
// that order.
CuiPropImpl floats(CUIFloatHandler apply, CUIResetHandler reset = nullptr) { return {apply, reset, std::nullopt}; }
CuiPropImpl colours(CUIUIntHandler apply, CUIResetHandler reset = nullptr) { return {apply, reset, std::nullopt}; }
CuiPropImpl texts(CUIStringHandler apply, CUIResetHandler reset = nullptr) { return {apply, reset, std::nullopt}; }
// An unsupported entry has no channel but carries a reason; registerTable lists such entries in
// Report::unsupported.
CuiPropImpl unsupported(const char* reason) { return {std::nullopt, nullptr, std::string(reason)}; }

constexpr const char* kYogaOnly = "Yoga-only edge variant — no host paints it";
constexpr const char* kNoKeyboardTraits = "no on-screen keyboard traits on the desktop";
constexpr const char* kNoKeyboard = "the desktop has no on-screen keyboard to avoid or dismiss";
constexpr const char* kNoSheet = "no bottom sheet on the desktop";

// Any index above 1 is read as string, matching the third variant alternative.
std::string_view kindWord(const CuiPropImpl::Channel& channel) {
  switch (channel.index()) {
    case 0: return "float";
    case 1: return "uint";
    default: return "string";
  }
}

CuiChannel kindChannel(const CuiPropImpl::Channel& channel) {
  switch (channel.index()) {
    case 0: return CuiChannel::Float;
    case 1: return CuiChannel::UInt;
    default: return CuiChannel::String;
  }
}

// These channels are not keyed by CuiProp, so they are bound separately from the table loop; the
// gradient reset is registered under the name backgroundGradient.
void registerSingletonChannels() {
  setMatrixHandler(a::matrix);
  setGradientsHandler(a::gradients);
  addResetHandler("backgroundGradient", a::resetGradient);
}

}  // namespace

// Every enumerator returns from inside the switch; a value outside the enumerators falls through
// to the unknown-property entry.
CuiPropImpl impl(CuiProp prop) {
  switch (prop) {
    case CuiProp::display: return texts(a::display);
    case CuiProp::overflow: return texts(a::overflow);
    case CuiProp::scrollDirection: return floats(a::scrollDirection);
    case CuiProp::borderWidth: return floats(a::borderWidth);
    case CuiProp::borderTopWidth: return floats(a::borderTopWidth);
    case CuiProp::borderRightWidth: return floats(a::borderRightWidth);
    case CuiProp::borderBottomWidth: return floats(a::borderBottomWidth);
    case CuiProp::borderLeftWidth: return floats(a::borderLeftWidth);
    // The axis and logical edge widths share one reason and are reported as unsupported, not
    // mapped onto the per-side appliers.
    case CuiProp::borderHorizontalWidth:
    case CuiProp::borderVerticalWidth:
    case CuiProp::borderStartWidth:
    case CuiProp::borderEndWidth: return unsupported(kYogaOnly);
    // color, placeholderColor, tintColor, overlayColor and fontFamily are the entries that carry a
    // reset function. Each must match the registry's hostReset flag, or registerTable reports a
    // problem.
    case CuiProp::color: return colours(a::color, a::resetColor);
    case CuiProp::backgroundColor: return colours(a::backgroundColor);
    case CuiProp::borderColor: return colours(a::borderColor);
    case CuiProp::borderTopColor: return colours(a::borderTopColor);
    case CuiProp::borderRightColor: return colours(a::borderRightColor);
    case CuiProp::borderBottomColor: return colours(a::borderBottomColor);
    case CuiProp::borderLeftColor: return colours(a::borderLeftColor);
    case CuiProp::placeholderColor: return colours(a::placeholderColor, a::resetPlaceholderColor);
    case CuiProp::refreshControlColor: return unsupported("no pull-to-refresh control on the desktop");
    case CuiProp::tintColor: return colours(a::tintColor, a::resetTintColor);
    case CuiProp::rippleColor:
      return unsupported("no press ripple on the desktop — button feedback is the $onPressed layer");
    case CuiProp::overlayColor: return colours(a::overlayColor, a::resetOverlayColor);
    case CuiProp::backgroundImage: return texts(a::backgroundImage);
    case CuiProp::backgroundSize: return texts(a::backgroundSize);
    case CuiProp::backgroundGradientStr:
      return unsupported("DOM-only string mirror — this host consumes the CUIGradient struct channel");
    case CuiProp::borderRadius: return floats(a::borderRadius);
    case CuiProp::borderTopLeftRadius: return floats(a::borderTopLeftRadius);
    case CuiProp::borderTopRightRadius: return floats(a::borderTopRightRadius);
    case CuiProp::borderBottomRightRadius: return floats(a::borderBottomRightRadius);
    case CuiProp::borderBottomLeftRadius: return floats(a::borderBottomLeftRadius);
    case CuiProp::opacity: return floats(a::opacity);
    case CuiProp::pointerEvents: return texts(a::pointerEvents);
    case CuiProp::fontSize: return floats(a::fontSize);
    case CuiProp::fontWeight: return floats(a::fontWeight);
    case CuiProp::fontStyle: return floats(a::fontStyle);
    case CuiProp::fontFamily: return texts(a::fontFamily, a::resetFontFamily);
    case CuiProp::lineHeight: return floats(a::lineHeight);
    case CuiProp::letterSpacing: return floats(a::letterSpacing);
    case CuiProp::textAlign: return texts(a::textAlign);
    case CuiProp::textDecoration: return texts(a::textDecoration);
    case CuiProp::lineClamp: return floats(a::lineClamp);
    case CuiProp::textOverflow: return texts(a::textOverflow);
    case CuiProp::objectFit: return texts(a::objectFit);
    case CuiProp::placeholder: return texts(a::placeholder);
    // The registry's type property is the input type, applied by inputType.
    case CuiProp::type: return texts(a::inputType);
    case CuiProp::enterKey: return unsupported("no return-key hint without an on-screen keyboard");
    case CuiProp::autocapitalize:
    case CuiProp::autocorrect: return unsupported(kNoKeyboardTraits);
    case CuiProp::maxLength: return unsupported("the text nodes do not cap the length");
    case CuiProp::keyboardShrink:
    case CuiProp::keyboardDismiss: return unsupported(kNoKeyboard);
    case CuiProp::showScrollbar: return floats(a::showScrollbar);
    case CuiProp::overscrollMode:
      return unsupported("the scrollable has no elastic overscroll to tune");
    case CuiProp::keyboardDismissMode: return unsupported(kNoKeyboard);
    case CuiProp::snap: return unsupported("the scrollable does not snap");
    case CuiProp::sheetDetents:
    case CuiProp::sheetDetent:
    case CuiProp::sheetDismissible: return unsupported(kNoSheet);
  }
  return unsupported("unknown property");
}

Report registerTable(CuiPropImpl (*table)(CuiProp)) {
  Report report;
  // A property whose entry has no channel is only appended to the report; no handler or reset is
  // registered for it.
  for (CuiProp prop : allCuiProps()) {
    const std::string name(rawValue(prop));
    const CuiPropImpl implementation = table(prop);
    if (!implementation.channel) {
      report.unsupported.push_back(prop);
      continue;
    }
    const CuiPropImpl::Channel& channel = *implementation.channel;
    // A channel mismatch is reported, but the handler is still registered on the implementation's
    // own channel below.
    if (kindChannel(channel) != channelOf(prop)) {
      report.problems.push_back(name + ": implemented on the " + std::string(kindWord(channel)) +
                                " channel, but the registry dispatches it as " +
                                std::string(channelName(channelOf(prop))));
    }
    switch (channel.index()) {
      case 0: addFloatHandler(name.c_str(), std::get<0>(channel)); break;
      case 1: addUIntHandler(name.c_str(), std::get<1>(channel)); break;
      default: addStringHandler(name.c_str(), std::get<2>(channel)); break;
    }
    // There are four outcomes. With hostReset, a supplied reset is registered and a missing one is
    // a problem; without hostReset, a supplied reset is a problem and a missing one needs nothing.
    if (hostReset(prop)) {
      if (implementation.reset) {
        addResetHandler(name.c_str(), implementation.reset);
      } else {
        report.problems.push_back(name + ": the registry marks it hostReset — a reset handler is REQUIRED (or opt the whole property out)");
      }
    } else if (implementation.reset) {
      report.problems.push_back(name + ": registers a reset handler, but the core resets it through the set channel — the handler can never fire");
    }
  }
  // The singleton channels are bound on every registerTable call, whatever table is passed.
  registerSingletonChannels();
  // Problems are printed only after all registration is done, in the order found, and are also
  // returned in the report.
  for (const std::string& problem : report.problems) platform::printLine("[creator-ui] props-apply: " + problem);
  return report;
}

Report registerAll() {
  // The views the text and background appliers reach are installed with them.
  installBackgroundImageHooks();
  registerTextNodeClass();
  registerImageNodeClass();
  registerVideoNodeClass();
  registerButtonNodeClass();
  registerScrollableNodeClass();
  registerVListNodeClass();
  registerInputNodeClass();
  registerTextAreaNodeClass();
  registerNativeNodeClass();
  return registerTable(impl);
}

}  // namespace vantrel::UIProps
