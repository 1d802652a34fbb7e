/*
 * Hosts the engine's creator UI store in an OffscreenRoot and registers native callbacks under
 * "ui." that scripts call to open screens, drive the router, show and hide widgets, edit nodes and
 * styles, and set the display size. SetUp runs the base setup, creates the root, wraps the store's
 * screen open and close hooks so each call is logged in hookCalls, and then installs the
 * callbacks. TearDown releases the root before the base teardown. Tests drive scripts through run,
 * read values back with number and text, and check pixels with render and pixelNear.
 */
#pragma once
// A headless engine whose UI store is hosted in the 800 x 600 offscreen root, with host
// functions under "ui." that reach the store and its screens as the _creatorUI bridge will, and
// "test.report" for what scripts observe.

#include "engine_test_world.h"
#include "offscreen_root.h"

#include "engine/script_value.h"
#include "platform/view/png.h"
#include "ui/apply_style.h"
#include "ui/creator_ui_store.h"
#include "ui/nodes/node_kinds.h"
#include "ui/screen/ui_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vantrel::testing {

class UIStoreTest : public EngineTestWorld {
 protected:
  void SetUp() override {
    EngineTestWorld::SetUp();
    root = std::make_unique<OffscreenRoot>(store());
    store().onScreenOpen = wrapHook(store().onScreenOpen, "screenOpen");
    store().onScreenClose = wrapHook(store().onScreenClose, "screenClose");
    installUiFunctions();
  }

  void TearDown() override {
    // The root was built over the store, so it is released before the base teardown.
    root.reset();
    EngineTestWorld::TearDown();
  }

  CreatorUIStore& store() { return engine->creatorUI(); }

  // Runs code in the current world, then lets queued flushes run.
  void run(const std::string& code) {
    // Evaluating alone leaves queued flushes waiting; the pump lets them run, so layout and views
    // are up to date when the test checks them.
    eval(code);
    pump();
  }

  // A failed evaluation yields no value, which number reports as NaN and text reports as an empty
  // string.
  double number(const std::string& expression) {
    JSValueRef value = evaluateScript(engine->currentContext(), expression);
    return value ? JSValueToNumber(engine->currentContext(), value, nullptr) : NAN;
  }
  std::string text(const std::string& expression) {
    JSValueRef value = evaluateScript(engine->currentContext(), expression);
    return value ? toText(engine->currentContext(), value) : "";
  }

  // Draws at scale 1.0 on white, so pixel coordinates equal layout points; for example, pixel
  // (400, 300) is the centre of the 800 x 600 root.
  platform::view::Image render() { return platform::view::renderView(root->root(), {800, 600}, 1.0, platform::view::Color::white()); }

  std::vector<std::string> hookCalls;
  std::unique_ptr<OffscreenRoot> root;

 private:
  template <class Hook>
  Hook wrapHook(Hook inner, std::string name) {
    // The name is logged before the inner hook runs, and an empty inner hook is skipped, so
    // hookCalls records every call in the order it happened.
    return [this, inner, name](auto&&... args) {
      hookCalls.push_back(name);
      if (inner) inner(args...);
    };
  }

  using Args = std::span<const JSValueRef>;
  // Returns nullptr past the end, so callbacks accept fewer arguments than they use; orUndefined
  // then turns the nullptr into undefined.
  static JSValueRef arg(Args args, size_t i) { return i < args.size() ? args[i] : nullptr; }

  // The body's work is discarded as a result, and an empty NativeResult is returned, so every ui
  // function gives the script nothing back.
  void define(const std::string& name, std::function<void(JSContextRef, Args)> body) {
    engine->registerCallback("ui." + name, [body](JSContextRef context, Args args) {
      body(context, args);
      return NativeResult{};
    });
  }

  static JSValueRef orUndefined(JSContextRef context, JSValueRef value) {
    return value ? value : JSValueMakeUndefined(context);
  }

  // Returns 0 for a missing, non-finite, zero or negative value, and truncates a positive
  // fraction. For example, 12.7 gives 12 and -1 gives 0.
  static std::uint64_t idArg(JSContextRef context, Args args, size_t i) {
    if (i >= args.size()) return 0;
    const double value = JSValueToNumber(context, args[i], nullptr);
    return std::isfinite(value) && value > 0 ? static_cast<std::uint64_t>(value) : 0;
  }

  void installUiFunctions() {
    define("openScreen", [this](JSContextRef c, Args a) { store().openScreen(c, orUndefined(c, arg(a, 0))); });
    define("closeScreen", [this](JSContextRef, Args) { store().closeScreen(); });
    define("routerOpen", [this](JSContextRef c, Args a) {
      store().routerOpen(c, orUndefined(c, arg(a, 0)), orUndefined(c, arg(a, 1)), false);
    });
    define("routerPush", [this](JSContextRef c, Args a) { store().routerPush(c, orUndefined(c, arg(a, 0))); });
    define("routerReplace", [this](JSContextRef c, Args a) { store().routerReplace(c, orUndefined(c, arg(a, 0))); });
    define("routerPop", [this](JSContextRef c, Args a) {
      // With no argument, 0 is passed.
      store().routerPop(a.empty() ? 0 : toInt32(c, a[0]));
    });
    define("routerHide", [this](JSContextRef, Args) { store().routerHide(); });
    define("routerRestore", [this](JSContextRef, Args) { store().routerRestore(); });
    define("showWidget", [this](JSContextRef c, Args a) { store().showWidget(c, orUndefined(c, arg(a, 0))); });
    define("hideWidget", [this](JSContextRef c, Args a) { store().hideWidget(c, orUndefined(c, arg(a, 0))); });
    // The parent id is the second argument and a[0] is converted to int64, or 0 when absent. The
    // call does nothing when no screen owns the parent.
    define("insertNode", [](JSContextRef c, Args a) {
      const std::uint64_t parent = idArg(c, a, 1);
      if (auto screen = CreatorUIStore::getNodeScreen(parent))
        screen->insertNode(c, a.empty() ? 0 : static_cast<std::int64_t>(JSValueToNumber(c, a[0], nullptr)),
                           handleFromValue(parent), orUndefined(c, arg(a, 2)));
    });
    define("removeNode", [](JSContextRef c, Args a) {
      const std::uint64_t parent = idArg(c, a, 0);
      if (auto screen = CreatorUIStore::getNodeScreen(parent))
        screen->removeNode(c, handleFromValue(parent), orUndefined(c, arg(a, 1)));
    });
    // Children are removed using the second argument and then rebuilt from the third, on the
    // screen that owns the node. The call does nothing when no screen owns that id.
    define("setContent", [](JSContextRef c, Args a) {
      const std::uint64_t parent = idArg(c, a, 0);
      auto screen = CreatorUIStore::getNodeScreen(parent);
      if (!screen) return;
      NodeProtocol* view = screen->node(handleFromValue(parent));
      screen->removeAllChildren(c, *view, orUndefined(c, arg(a, 1)));
      screen->addNodesToParent(c, *view, orUndefined(c, arg(a, 2)), false);
    });
    // Needs the node id, the property name and the value. With fewer arguments or an unknown node,
    // nothing happens. The value goes into the inline style layer and is flushed at once, without
    // waiting for pump.
    define("updateStyle", [](JSContextRef c, Args a) {
      const std::uint64_t node = idArg(c, a, 0);
      auto screen = CreatorUIStore::getNodeScreen(node);
      if (!screen || a.size() < 3) return;
      applyStyle(kInlineStyleLayer, handleFromValue(node), toText(c, a[1]), c, a[2]);
      screen->performFlush();
    });
    define("setSize", [this](JSContextRef c, Args a) {
      // A missing size argument becomes undefined, which converts to NaN.
      store().setSize(static_cast<float>(JSValueToNumber(c, orUndefined(c, arg(a, 0)), nullptr)),
                      static_cast<float>(JSValueToNumber(c, orUndefined(c, arg(a, 1)), nullptr)));
    });
    define("onResize", [this](JSContextRef c, Args a) { store().setResizeCallback(c, orUndefined(c, arg(a, 0))); });
  }
};

// Whether a rendered pixel is within `tolerance` of an opaque colour.
inline ::testing::AssertionResult pixelNear(const platform::view::Image& image, int x, int y, int r, int g, int b,
                                            int tolerance = 8) {
  const auto p = image.pixel(x, y);
  // Only red, green and blue are compared, each within the tolerance. Alpha appears only in the
  // failure message. For example, (250, 3, 0) passes as red with the default tolerance of 8.
  if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(p.r) << "," << int(p.g) << ","
                                       << int(p.b) << "," << int(p.a) << ", expected " << r << "," << g << "," << b;
}

}  // namespace vantrel::testing
