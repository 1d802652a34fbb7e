#pragma once
// A headless engine for tests: fake wall and frame clocks, no display link (tests tick the clock
// themselves), and host functions through which scripts report to the test.

#include "engine/animation_manager.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "runtime/vantrel_engine.h"
#include "platform/main_loop.h"
#include "services/buffers.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::testing {

struct FakeClock {
  double now = 1000.0;
  double stepPerRead = 0;  // added after every read, to make every timed span cost something
  double read() {
    const double value = now;
    now += stepPerRead;
    return value;
  }
};

class EngineTestWorld : public ::testing::Test {
 protected:
  void SetUp() override { makeEngine(); }
  void TearDown() override {
    engine.reset();
    pump();
  }

  void makeEngine() {
    VantrelEngine::Options options;
    options.wallClock = [this] { return wall.read(); };
    options.mediaClock = [this] { return media.read(); };
    engine = std::make_unique<VantrelEngine>(options);
    engine->animationManager().stopDisplayLink();
    engine->registerCallback("test.report", [this](JSContextRef context, std::span<const JSValueRef> arguments) {
      reports.push_back(arguments.empty() ? "undefined" : toText(context, arguments[0]));
      return NativeResult{};
    });
    engine->registerCallback("test.advance", [this](JSContextRef context, std::span<const JSValueRef> arguments) {
      if (!arguments.empty()) wall.now += JSValueToNumber(context, arguments[0], nullptr);
      return NativeResult{};
    });
  }

public:
  // Lets queued main-loop work run (next-turn entry points, settles, released worlds).
  static void pump() {
    for (int i = 0; i < 20 && g_main_context_pending(nullptr); ++i) platform::pumpMainLoop();
    for (int i = 0; i < 5; ++i) platform::pumpMainLoop();
  }

protected:
  // Bytes for _creatorUtils.run.
  static int64_t codeBuffer(const std::string& code) {
    return Buffers::putBuffer(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(code.data()), code.size()));
  }

  // A script text that opens `code` as a project with the given extra run() arguments.
  static std::string openProjectCall(const std::string& code, const std::string& rest = "") {
    return "_creatorUtils.run(" + std::to_string(codeBuffer(code)) + rest + ");";
  }

  // Evaluates code in the current world without making it boot code.
  void eval(const std::string& code) { evaluateScript(engine->currentContext(), code); }

  void tick(double seconds) {
    media.now += seconds;
    engine->animationManager().tick();
  }

  std::vector<std::string> takeReports() { return std::exchange(reports, {}); }

  FakeClock wall;
  FakeClock media;
  std::vector<std::string> reports;
  std::unique_ptr<VantrelEngine> engine;
};

}  // namespace vantrel::testing
