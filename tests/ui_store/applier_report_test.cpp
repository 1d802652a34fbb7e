/*
 * Checks the table that maps each CuiProp to its implementation. UIProps::registerAll validates
 * the real table against the registry and returns a Report of problems and unsupported properties.
 * UIProps::impl gives each property's channel, reset handler or unsupported reason, and
 * registerTable validates any table function passed to it. The tests pin three things: the real
 * table registers silently with exactly nineteen unsupported properties in a fixed order; every
 * implemented property sits on the channel the registry dispatches it by; and a faulty table
 * yields one message per mistake, both in the report and on stdout, without stopping.
 */
#include "ui/appliers/ui_props.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

// Turns properties into their raw names so a failing comparison prints readable text.
std::vector<std::string> names(const std::vector<CuiProp>& props) {
  std::vector<std::string> out;
  for (CuiProp prop : props) out.emplace_back(rawValue(prop));
  return out;
}

TEST(UIProps, RegistrationReportsTheNineteenUnsupportedCasesAndNoProblems) {
  ::testing::internal::CaptureStdout();
  // Stdout is captured around registration because the real table must print no props-apply line
  // at all.
  const UIProps::Report report = UIProps::registerAll();
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed.find("[creator-ui] props-apply: "), std::string::npos) << printed;
  EXPECT_TRUE(report.problems.empty());
  EXPECT_EQ(names(report.unsupported),
            (std::vector<std::string>{"borderHorizontalWidth", "borderVerticalWidth", "borderStartWidth",
                                      "borderEndWidth", "refreshControlColor", "rippleColor",
                                      "backgroundGradientStr", "enterKey", "autocapitalize", "autocorrect",
                                      "maxLength", "keyboardShrink", "keyboardDismiss", "overscrollMode",
                                      "keyboardDismissMode", "snap", "sheetDetents", "sheetDetent",
                                      "sheetDismissible"}));
}

TEST(UIProps, EveryImplementedCaseHasItsRegistryChannelAndEveryReasonIsWritten) {
  for (CuiProp prop : allCuiProps()) {
    const CuiPropImpl implementation = UIProps::impl(prop);
    // A property with no channel must carry a non-empty reason for being unsupported. One with a
    // channel must carry no reason.
    if (!implementation.channel) {
      ASSERT_TRUE(implementation.unsupportedReason) << rawValue(prop);
      EXPECT_FALSE(implementation.unsupportedReason->empty());
      continue;
    }
    EXPECT_FALSE(implementation.unsupportedReason) << rawValue(prop);
    // The implemented channel's index() must be 0 for Float, 1 for UInt and 2 for String, matching
    // the channel the registry gives the property.
    const auto expected = channelOf(prop) == CuiChannel::Float ? 0u : channelOf(prop) == CuiChannel::UInt ? 1u : 2u;
    EXPECT_EQ(implementation.channel->index(), expected) << rawValue(prop);
    // A reset handler must exist exactly when the registry marks the property hostReset.
    EXPECT_EQ(implementation.reset != nullptr, hostReset(prop)) << rawValue(prop);
  }
  EXPECT_EQ(*UIProps::impl(CuiProp::sheetDetent).unsupportedReason,
            "no bottom sheet on the desktop");
  EXPECT_EQ(*UIProps::impl(CuiProp::borderStartWidth).unsupportedReason,
            "Yoga-only edge variant — no host paints it");
}

// These handlers do nothing: registration looks only at which channel a handler sits on and
// whether a reset handler is present.
void floatApply(std::int32_t, CUINodeRef, float) {}
void resetApply(std::int32_t, CUINodeRef) {}

// A table with one mistake of each kind: the problems come out in case order with their texts.
CuiPropImpl faultyTable(CuiProp prop) {
  // display is a string property given a float handler. color is a uint, hostReset property given
  // a float handler and no reset. opacity gets a reset handler although the core resets it through
  // its set channel.
  switch (prop) {
    case CuiProp::display: return {CuiPropImpl::Channel(floatApply), nullptr, std::nullopt};
    case CuiProp::color: return {CuiPropImpl::Channel(floatApply), nullptr, std::nullopt};
    case CuiProp::opacity: return {CuiPropImpl::Channel(floatApply), resetApply, std::nullopt};
    default: return UIProps::impl(prop);
  }
}

TEST(UIProps, MismatchesAreReportedAndPrintedNeverFatal) {
  ::testing::internal::CaptureStdout();
  const UIProps::Report report = UIProps::registerTable(faultyTable);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  // color gives two entries, channel then reset, so one property can report several problems.
  EXPECT_EQ(report.problems,
            (std::vector<std::string>{
                "display: implemented on the float channel, but the registry dispatches it as string",
                "color: implemented on the float channel, but the registry dispatches it as uint",
                "color: the registry marks it hostReset — a reset handler is REQUIRED (or opt the whole property out)",
                "opacity: registers a reset handler, but the core resets it through the set channel — the handler can never fire"}));
  EXPECT_EQ(printed,
            "[creator-ui] props-apply: display: implemented on the float channel, but the registry dispatches it as string\n"
            "[creator-ui] props-apply: color: implemented on the float channel, but the registry dispatches it as uint\n"
            "[creator-ui] props-apply: color: the registry marks it hostReset — a reset handler is REQUIRED (or opt the whole property out)\n"
            "[creator-ui] props-apply: opacity: registers a reset handler, but the core resets it through the set channel — the handler can never fire\n");
  // The faulty rows still have channels, so the unsupported count stays at the real table's
  // nineteen.
  EXPECT_EQ(report.unsupported.size(), 19u);
}

}  // namespace
}  // namespace vantrel
