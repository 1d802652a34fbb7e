#pragma once
// The host half of the style property registry: each host property's implementation (one apply
// function on one value channel, an optional reset function, or the reason it is not supported
// here), registered with the style core once, checked against the core's registry, plus the
// transform, gradient and gradient-reset channels.

#include "ui/cui_prop.h"

#include "ui_core.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vantrel {

struct CuiPropImpl {
  using Channel = std::variant<CUIFloatHandler, CUIUIntHandler, CUIStringHandler>;
  std::optional<Channel> channel;
  CUIResetHandler reset = nullptr;
  std::optional<std::string> unsupportedReason;  // exactly when there is no channel
};

namespace UIProps {

struct Report {
  std::vector<CuiProp> unsupported;  // in case order
  std::vector<std::string> problems;  // without the log prefix, in the order found
};

CuiPropImpl impl(CuiProp prop);

// Checks an implementation table against the registry and registers what it implements; prints
// each problem as "[creator-ui] props-apply: <problem>". `table` defaults to impl().
Report registerAll();
Report registerTable(CuiPropImpl (*table)(CuiProp));

}  // namespace UIProps

}  // namespace vantrel
