#pragma once
// The deterministic system font: the private fontconfig rules of resources/fonts/vantrel-fonts.conf
// (built into the runtime) added to the process's configuration, once.

namespace vantrel {

// True when the rules are in force (they are added on the first call).
bool useDeterministicDefaultFont();

}  // namespace vantrel
