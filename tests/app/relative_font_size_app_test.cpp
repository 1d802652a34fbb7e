// Text sized in em, vw and a theme variable, in the application's window and in the script
// runner: the process stays up through start-up, a window resize and a theme change, and the
// text shows the sizes those values give.

#include "child_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "test_display.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kFixture = std::string(VANTREL_APP_TEST_FIXTURES) + "/relative_font_sizes.js";

nlohmann::json sizes(const ChildProcess& child, const std::string& stage) {
  return nlohmann::json::parse(child.after("[fixture] " + stage + " "), nullptr, false);
}

// Measured sizes come from text widths, so they carry the font's rounding.
void expectSizes(const nlohmann::json& measured, double em, double vw, double variable) {
  ASSERT_TRUE(measured.is_object()) << measured.dump();
  EXPECT_NEAR(measured["em"].get<double>(), em, 1.0) << measured.dump();
  EXPECT_NEAR(measured["vw"].get<double>(), vw, 1.0) << measured.dump();
  EXPECT_NEAR(measured["variable"].get<double>(), variable, 1.0) << measured.dump();
}

TEST(RelativeFontSizes, InTheApplicationThroughStartUpResizeAndThemeChange) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
  std::string pattern = (fs::temp_directory_path() / "vantrel-font-size-XXXXXX").string();
  const fs::path folder = mkdtemp(pattern.data());
  fs::copy_file(kFixture, folder / "initial.js");
  ChildProcess app(VANTREL_APP_BINARY, {}, {"VANTREL_APP_RESOURCES=" + folder.string()});

  ASSERT_TRUE(app.waitForLine("[fixture] startup ")) << "the application did not get through start-up";
  const nlohmann::json startup = sizes(app, "startup");
  ASSERT_TRUE(startup.is_object());
  const double startWidth = startup["screenWidth"].get<double>();
  ASSERT_GT(startWidth, 0);
  expectSizes(startup, 21, startWidth / 20, 30);

  TestDisplay display;
  ASSERT_TRUE(display.open()) << "needs the test display";
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application";
  display.resize(*window, 1200, 700);

  ASSERT_TRUE(app.waitForLine("[fixture] resized ")) << "the application did not get through the resize";
  const nlohmann::json resized = sizes(app, "resized");
  ASSERT_TRUE(resized.is_object());
  const double newWidth = resized["screenWidth"].get<double>();
  EXPECT_NE(newWidth, startWidth);
  expectSizes(resized, 21, newWidth / 20, 30);

  ASSERT_TRUE(app.waitForLine("[fixture] done")) << "the application did not get through the theme change";
  expectSizes(sizes(app, "themed"), 21, newWidth / 20, 40);
  EXPECT_EQ(app.end(SIGTERM), 0);
  fs::remove_all(folder);
}

TEST(RelativeFontSizes, InTheRunnerThroughStartUpAndThemeChange) {
  ChildProcess runner(VANTREL_SCRIPT_BINARY, {kFixture}, {});
  ASSERT_TRUE(runner.waitForLine("[fixture] done")) << "the runner did not get through the theme change";
  EXPECT_EQ(runner.end(), 0);
  const nlohmann::json startup = sizes(runner, "startup");
  ASSERT_TRUE(startup.is_object());
  // Frames can be read only where the root is hosted in a window; where the runner reports
  // them, they must show the sizes the window shows.
  if (startup["screenWidth"] == -1) return;
  EXPECT_EQ(startup["screenWidth"], 800) << "the runner's root";
  expectSizes(startup, 21, 40, 30);
  expectSizes(sizes(runner, "themed"), 21, 40, 40);
}

}  // namespace
}  // namespace vantrel::testing
