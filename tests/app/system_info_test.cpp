// The shape of _creatorUtils.systemInfo().

#include "system_info.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

TEST(SystemInfo, HasTheLinuxShape) {
  // With no window size given, the result has no "window" key. The app version and backend are
  // fixed strings, while platform and arch come from the running system.
  const nlohmann::json info = systemInfo(std::nullopt);
  EXPECT_EQ(info["app"], "1.0.0");
  EXPECT_TRUE(std::regex_match(info["platform"].get<std::string>(), std::regex("Linux [0-9]+\\.[0-9]+")));
  EXPECT_FALSE(info["arch"].get<std::string>().empty());
  EXPECT_EQ(info["backend"], "OpenGL (Filament)");
  EXPECT_TRUE(info["cpuCores"].is_number_integer());
  EXPECT_GE(info["cpuCores"].get<int>(), 1);
  EXPECT_FALSE(info.contains("window"));
}

TEST(SystemInfo, WindowSizeIsTruncated) {
  // Fractional sizes are truncated toward zero, not rounded: 960.9 gives 960 and 640.2 gives 640.
  const nlohmann::json info = systemInfo(platform::view::Size{960.9, 640.2});
  EXPECT_EQ(info["window"], (nlohmann::json{{"width", 960}, {"height", 640}}));
}

}  // namespace
