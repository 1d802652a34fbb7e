#pragma once
// The native view plug-in that vantrel-script registers as "test.swatch", for scripts that test
// "native" UI nodes and the plug-in functions: a plain view filled with the colour its value
// names ("#rrggbb" or any CSS colour; transparent when the value is no colour). Methods:
//   "setColor"(colour) -> true, the fill changes;
//   "size"() -> [width, height] of the view in whole points;
//   "ping"(payload) -> true, and the event "pong" with the payload goes to the element.
// Other methods reject as plug-ins do by default. The runner reads the counts through
// test.swatches() -> {made, live, destroyed}.

#include "runtime/vantrel_engine.h"

#include <nlohmann/json.hpp>

namespace vantrel {

class RunnerSwatchViews {
 public:
  static constexpr const char* kName = "test.swatch";

  void registerWith(VantrelEngine& engine);
  nlohmann::json counts() const;

 private:
  int made_ = 0;
  int destroyed_ = 0;
};

}  // namespace vantrel
