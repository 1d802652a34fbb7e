#pragma once
// An engine whose `_creatorUtils` scripts drive: no real network monitor (tests send path
// updates themselves), a private user data folder, and helpers to read script results.

#include "../engine_core/engine_test_world.h"
#include "bridges/creator_utils_handler.h"

#include <string>

namespace vantrel::testing {

class UtilsWorld : public EngineTestWorld {
 protected:
  void SetUp() override;

  CreatorUtilsHandler& utils() { return engine->creatorUtilsHandler(); }
  JSGlobalContextRef world() { return engine->currentContext(); }

  // The script's string conversion of the value of `code` in the current world.
  std::string text(const std::string& code);
  // Evaluates and returns what the script printed with console-free reports, in order.
  std::vector<std::string> run(const std::string& code);

  static int64_t store(const std::string& bytes);

  // Uncaught exceptions of the current world are kept in `exceptions` instead of ending the
  // process.
  void catchExceptions();
  std::vector<std::string> exceptions;
};

// Runs `body` with standard output captured; what it printed.
std::string printedBy(const std::function<void()>& body);

}  // namespace vantrel::testing
