#pragma once
// A headless engine whose `_rezazad2o` scripts drive, over fresh 2D engine tables.

#include "engine_test_world.h"

#include "c2d.h"
#include "renderer.h"
#include "tables.h"

#include <functional>
#include <string>

namespace vantrel::testing {

class Bridge2DWorld : public EngineTestWorld {
 protected:
  void SetUp() override {
    EngineTestWorld::SetUp();
    engine2d::resetTables();
    engine2d::resetRendererFrameState();
  }
  void TearDown() override {
    for (size_t id = 1; id < engine2d::g_textures.size(); ++id) c2dDestroyTexture(static_cast<int32_t>(id));
    engine2d::resetTables();
    EngineTestWorld::TearDown();
  }

  // The script's string conversion of the value of `code` in the current world.
  std::string text(const std::string& code) {
    JSValueRef value = evaluateScript(engine->currentContext(), code);
    return value != nullptr ? toText(engine->currentContext(), value) : "<exception>";
  }
  double number(const std::string& code) { return std::stod(text(code)); }

  static int64_t store(const std::string& bytes) {
    return Buffers::putBuffer(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
};

// Runs `body` with standard output captured; what it printed.
inline std::string printedBy(const std::function<void()>& body) {
  ::testing::internal::CaptureStdout();
  body();
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace vantrel::testing
