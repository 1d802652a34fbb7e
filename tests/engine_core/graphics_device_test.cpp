// The engine's graphics device: a missing or unreachable display is a clear answer, never a stop.

#include "viewer/graphics_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(GraphicsDevice, AMissingDisplayIsReportedNotFatal) {
  const char* saved = std::getenv("DISPLAY");
  const std::optional<std::string> previous = saved != nullptr ? std::optional<std::string>(saved) : std::nullopt;

  unsetenv("DISPLAY");
  vantrel::GraphicsDevice none = vantrel::GraphicsDevice::systemDefault();
  EXPECT_FALSE(none.hasDisplay());
  EXPECT_EQ(none.missingDisplayMessage(), "Vantrel: no display (DISPLAY is not set); OpenGL rendering is unavailable");

  setenv("DISPLAY", ":4711", 1);
  vantrel::GraphicsDevice unreachable = vantrel::GraphicsDevice::systemDefault();
  EXPECT_FALSE(unreachable.hasDisplay());
  EXPECT_FALSE(unreachable.hasDisplay());  // checked once, answered the same
  EXPECT_EQ(unreachable.missingDisplayMessage(), "Vantrel: cannot open display :4711; OpenGL rendering is unavailable");

  if (previous) setenv("DISPLAY", previous->c_str(), 1);
  else unsetenv("DISPLAY");
}

}  // namespace
