// The whole script surface of _creatorUtils and its properties.

#include "utils_world.h"

namespace vantrel::testing {
namespace {

// Every name here must be a function on _creatorUtils.
const char* const kMethods[] = {
    "setPreciseTouch", "vibrate", "motionAvailable", "motionStart", "motionStop", "getMotionSample", "fetch",
    "fetchToJson", "fetchToText", "disposeFetch", "fetchLocal", "fetchSlice", "openFilePicker", "requestCamera",
    "isServiceSupported", "serviceOpen", "serviceCall", "serviceClose", "registerAppEvent", "appState",
    "getLaunchUrl", "isOnline", "clipboardWrite", "clipboardRead", "keyboardHeight", "registerKeyboardEvent", "run",
    "restart", "quit", "animate", "stopAnimation", "pauseAnimation", "resumeAnimation", "openAppSettings", "openUrl",
    "inputKey", "websocketOpen", "websocketSend", "websocketClose", "localStorageSetStorage", "localStorageSetValue",
    "localStorageGetValue", "localStorageRemoveValue", "shareMedia", "createAudioPlayer", "createVideoPlayer",
    "updateMediaPlayerVolume", "updateMediaPlayerPlaying", "updateMediaPlayerLoop", "getMediaPlayerTime",
    "setMediaPlayerTime", "getMediaPlayerDuration", "removeMediaPlayer",
};

using BridgeSurface = UtilsWorld;

TEST_F(BridgeSurface, EveryEntryIsThereInEveryWorld) {
  // Keeps the list's length fixed at 53 so that entries cannot be removed silently.
  static_assert(std::size(kMethods) == 53);
  // The second round runs after a boot script and a project swap, so every entry must also be
  // present in the new world.
  for (int round = 0; round < 2; ++round) {
    for (const char* name : kMethods) {
      EXPECT_EQ(text(std::string("typeof _creatorUtils.") + name), "function") << name;
    }
    engine->run("var boot = 1;");
    eval(openProjectCall("var project = 1;"));
    pump();
  }
}

// The defaults are en, linux and 2; language follows the engine and pixelRatio the callback, while
// platform ignores assignment from scripts.
TEST_F(BridgeSurface, PropertiesAnswerTheLanguagePlatformAndScale) {
  EXPECT_EQ(text("[_creatorUtils.language, _creatorUtils.platform, _creatorUtils.pixelRatio].join()"), "en,linux,2");
  engine->setLanguage("pt");
  utils().pixelRatio = [] { return 1.5; };
  EXPECT_EQ(text("[_creatorUtils.language, _creatorUtils.platform, _creatorUtils.pixelRatio].join()"), "pt,linux,1.5");
  eval("_creatorUtils.platform = 'macos';");
  EXPECT_EQ(text("_creatorUtils.platform"), "linux");
}

// animate returns ids from 1 upwards, one apart; ids that are NaN, negative, huge, fractional or
// missing are ignored without exceptions, so during the half-second tick a is stopped and b stays
// paused.
TEST_F(BridgeSurface, AnimationsRunStopPauseAndResumeByIdAndIgnoreBadIds) {
  catchExceptions();
  eval("var a = _creatorUtils.animate(function (p) { test.report('a ' + p); }, 1000);"
       "var b = _creatorUtils.animate(function (p) { test.report('b ' + p); }, 1000);");
  EXPECT_EQ(text("a >= 1 && b === a + 1"), "true");
  eval("_creatorUtils.stopAnimation(a); _creatorUtils.pauseAnimation(b);"
       "_creatorUtils.stopAnimation(NaN); _creatorUtils.stopAnimation(-1); _creatorUtils.pauseAnimation(1e300);"
       "_creatorUtils.resumeAnimation(b + 0.5); _creatorUtils.stopAnimation();");
  tick(0.5);
  EXPECT_TRUE(takeReports().empty());
  // After resuming, b alone reports on the next tick.
  eval("_creatorUtils.resumeAnimation(b);");
  tick(0.25);
  const std::vector<std::string> seen = takeReports();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].rfind("b ", 0), 0u);
  EXPECT_TRUE(exceptions.empty());
}

// The first call has text but no success callback and the second has empty text and a null failure
// callback; each raises a TypeError while the script goes on, as 'after' shows, whereas numbers in
// place of callbacks raise nothing.
TEST_F(BridgeSurface, CallbacksThatAreNotThereRaiseScriptErrorsNotCrashes) {
  catchExceptions();
  eval("_creatorUtils.clipboardWrite('x'); _creatorUtils.clipboardRead(); test.report('after');");
  eval("_creatorUtils.clipboardWrite(''); _creatorUtils.clipboardRead(function () {}, null);");
  eval("_creatorUtils.clipboardWrite('y'); _creatorUtils.clipboardRead(42, 43);");  // not functions: nothing
  EXPECT_EQ(takeReports(), std::vector<std::string>{"after"});
  ASSERT_EQ(exceptions.size(), 2u);
  for (const std::string& e : exceptions) EXPECT_NE(e.find("TypeError"), std::string::npos) << e;
}

}  // namespace
}  // namespace vantrel::testing
