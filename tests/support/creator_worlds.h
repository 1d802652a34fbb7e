#pragma once
// Two real script worlds ("first" and "second") holding `_creator` of one bridge on the no-op 3D
// backend, over a store of the test's choice; each world is released from the bridge and dropped
// after the test, then the 3D engine goes.

#include "bridges/rovivur_uziveruvu.h"
#include "creator3d.h"
#include "engine/script_value.h"
#include "services/media_player_manager.h"
#include "viewer/graphics_device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vantrel::testing {

template <typename Store>
class CreatorWorlds : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VANTREL_3D_BACKEND", "noop", 1);
    first = makeWorld();
    second = makeWorld();
  }
  void TearDown() override {
    bridge.releaseSession(first);
    bridge.releaseSession(second);
    JSGlobalContextRelease(first);
    JSGlobalContextRelease(second);
    creator3d::destroyEngine();
  }

  JSGlobalContextRef makeWorld() {
    JSGlobalContextRef world = JSGlobalContextCreate(nullptr);
    JSStringRef name = JSStringCreateWithUTF8CString("_creator");
    JSObjectSetProperty(world, JSContextGetGlobalObject(world), name, bridge.wrap(world), kJSPropertyAttributeNone,
                        nullptr);
    JSStringRelease(name);
    return world;
  }

  // The completion value as text, or "exception: " and the exception's text.
  std::string run(JSGlobalContextRef world, const std::string& code) {
    JSStringRef script = JSStringCreateWithUTF8CString(code.c_str());
    JSValueRef exception = nullptr;
    JSValueRef result = JSEvaluateScript(world, script, nullptr, nullptr, 1, &exception);
    JSStringRelease(script);
    if (exception != nullptr) return "exception: " + toText(world, exception);
    return result != nullptr ? toText(world, result) : "";
  }

  GraphicsDevice device = GraphicsDevice::systemDefault();
  MediaPlayerManager players;
  Store store;
  RovivurUZIveruvu bridge{device, players, store};
  JSGlobalContextRef first = nullptr;
  JSGlobalContextRef second = nullptr;
};

}  // namespace vantrel::testing
