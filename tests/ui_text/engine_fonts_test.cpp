// A font a script registers through the engine reaches the registry that text nodes and canvas
// text use.

#include "engine_test_world.h"
#include "font_fixtures.h"

#include "ui/fonts/font_registry.h"

#include <gtest/gtest.h>

namespace vantrel::testing {
namespace {

using EngineFonts = EngineTestWorld;

TEST_F(EngineFonts, ScriptRegisteredFontsReachTheSharedRegistry) {
  const auto bold = dejaVuFile("DejaVuSans-Bold.ttf");
  if (!bold) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const int64_t id = Buffers::putBuffer(*bold);
  eval("_creatorUI.registerFont('EngineBrand', 'id:" + std::to_string(id) +
       "', {weight: 700}, function () { test.report('ok'); }, function (e) { test.report('failed ' + e); });");
  platform::pumpMainLoopUntil([&] { return !reports.empty(); }, std::chrono::seconds(10));
  EXPECT_EQ(takeReports(), std::vector<std::string>{"ok"});
  EXPECT_TRUE(FontManager::shared().entry(FontManager::key("EngineBrand", 700, 0)).has_value());
}

}  // namespace
}  // namespace vantrel::testing
