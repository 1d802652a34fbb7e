// The desktop clipboard through SDL2 and the screen's scale, where a display exists.

#include "utils_world.h"

#include <SDL.h>

#include <cstdlib>

namespace vantrel::testing {
namespace {

// Skips without an X display or when SDL video will not start; videoUp_ records a started
// subsystem so TearDown undoes only what SetUp did.
class DesktopClipboard : public UtilsWorld {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display";
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    videoUp_ = true;
    UtilsWorld::SetUp();
  }
  void TearDown() override {
    if (!videoUp_) return;
    UtilsWorld::TearDown();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

 private:
  bool videoUp_ = false;
};

TEST_F(DesktopClipboard, ScriptsAndTheDesktopShareTheClipboard) {
  eval("function got(t) { test.report('text ' + t); }"
       "function empty(e) { test.report((e instanceof Error) + ' ' + e.message); }");
  // A script write must appear on the desktop clipboard read through SDL.
  eval("_creatorUtils.clipboardWrite('from the script');");
  char* held = SDL_GetClipboardText();
  ASSERT_NE(held, nullptr);
  EXPECT_STREQ(held, "from the script");
  SDL_free(held);

  ASSERT_EQ(SDL_SetClipboardText("from the desktop"), 0);
  eval("_creatorUtils.clipboardRead(got, empty);");
  // An empty desktop clipboard makes clipboardRead call the failure callback with an Error reading
  // "Clipboard is empty".
  ASSERT_EQ(SDL_SetClipboardText(""), 0);
  eval("_creatorUtils.clipboardRead(got, empty);");
  EXPECT_EQ(takeReports(), (std::vector<std::string>{"text from the desktop", "true Clipboard is empty"}));
}

// The ratio read from the screen must lie between 1 and 8.
TEST_F(DesktopClipboard, PixelRatioComesFromTheScreen) {
  const double ratio = std::stod(text("_creatorUtils.pixelRatio"));
  EXPECT_GE(ratio, 1);
  EXPECT_LE(ratio, 8);
}

}  // namespace
}  // namespace vantrel::testing
