#pragma once
// The recording AR controller of vantrel-script, registered under the factory name "test": every
// call the bridge makes on its controllers is logged in order, launches answer on a later main
// loop turn as the script set, and the script can make a controller call its status function.

#include "bridges/rovivur_ar.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class RunnerARFake {
 public:
  static constexpr const char* kFactoryName = "test";
  static constexpr const char* kLaunched = "launched";

  RunnerARFake();
  // The factory to register; controllers count from 1 in the order made.
  ARControllerFactory factory() const;

  // Every call so far: [n, "root", entity], [n, "anchor", entity, byteCount, value],
  // [n, "launch"], [n, "stop"], [n, "material"].
  const nlohmann::json& log() const;
  // Later launches answer launched for "launched", else failed with the text.
  void setLaunch(std::string text);
  // What later sceneMaterial calls answer: a material instance id, or none.
  void setMaterial(std::optional<uint32_t> material);
  // Controller n (from 1) calls its status function; false when there is no such controller.
  bool status(int64_t n, uint32_t value, bool flag) const;

  // Shared with the controllers, which may outlive the fake.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vantrel
