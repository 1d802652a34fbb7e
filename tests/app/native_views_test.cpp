// Native view plug-ins: registration, the script's creation and call path, events to the
// element, and the per-world release.

#include "engine/script_value.h"
#include "engine/script_world.h"
#include "runtime/vantrel_engine.h"
#include "engine_wiring.h"
#include "platform/main_loop.h"
#include "ui/native_views.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantrel::NativeViewChannel;
using vantrel::NativeViewInstance;

// Shared by every EchoView a test makes and by the factory. It holds each channel and each
// parameter text in creation order, with "none" when no parameters came, and counts the destroy()
// calls that reached any instance.
struct Probe {
  std::vector<NativeViewChannel> channels;
  std::vector<std::string> params;
  int destroyed = 0;
};

// Resolves "echo" with its own arguments as a JSON array. Any other method goes to the base class,
// which the calls test expects to reject with "Unknown method: <name>".
class EchoView : public NativeViewInstance {
 public:
  explicit EchoView(Probe& probe) : probe_(probe) {}
  void call(const std::string& method, const std::vector<nlohmann::json>& arguments,
            std::shared_ptr<vantrel::ChannelSettle> settle) override {
    if (method == "echo") {
      settle->resolve(nlohmann::json(arguments));
      return;
    }
    NativeViewInstance::call(method, arguments, std::move(settle));
  }
  void destroy() override { ++probe_.destroyed; }

 private:
  // A reference, not an owner: the fixture's Probe must still exist whenever an instance is called
  // or destroyed.
  Probe& probe_;
};

class NativeViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wireEngine(engine);
    // The factory records what it was given and hands back a fresh EchoView. For example, {size:
    // 3} is stored as {"size":3}, and a missing third argument is stored as "none".
    engine.registerView("echo", [this](const std::optional<nlohmann::json>& params, NativeViewChannel channel) {
      probe.channels.push_back(channel);
      probe.params.push_back(params ? params->dump() : "none");
      return std::make_shared<EchoView>(probe);
    });
  }
  // Five turns of the main loop let work posted to later turns, such as event delivery and call
  // settlement, run before the test checks.
  static void settle() {
    for (int i = 0; i < 5; ++i) platform::pumpMainLoop();
  }
  // Evaluates the script, then settles, so callbacks the evaluation queued have run. It returns
  // "<exception>" when evaluateScript gives back null.
  std::string text(const std::string& code) {
    JSValueRef value = vantrel::evaluateScript(engine.currentContext(), code);
    settle();
    return value ? vantrel::toText(engine.currentContext(), value) : "<exception>";
  }

  vantrel::VantrelEngine engine;
  Probe probe;
};

TEST_F(NativeViewsTest, SecondRegistrationPrintsTheCollisionOnceAndWins) {
  ::testing::internal::CaptureStdout();
  // The first factory would return a null instance. The second registration under the same name
  // prints the collision line once and replaces the first, so creating "dup" then gives an id
  // rather than -1.
  engine.registerView("dup", [](const auto&, NativeViewChannel) { return std::shared_ptr<NativeViewInstance>(); });
  engine.registerView("dup", [this](const auto&, NativeViewChannel) { return std::make_shared<EchoView>(probe); });
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Vantrel: registerView(\"dup\") replaces an existing registration \u2014 plugin name collision? Last one "
            "wins.\n");
  EXPECT_NE(text("_creatorUtils.createNativeView('dup', {})"), "-1");
}

TEST_F(NativeViewsTest, ScriptCreatesViewsWithFreshIdsAndParameters) {
  // Ids start at 1 and rise with each creation. Failures return -1 and never reach the factory: an
  // unknown name, an element that is not an object, or no arguments at all. That is why only two
  // parameter texts and two instances are left.
  EXPECT_EQ(text("var a = {}; _creatorUtils.createNativeView('echo', a, {size: 3})"), "1");
  EXPECT_EQ(text("_creatorUtils.createNativeView('echo', {})"), "2");
  EXPECT_EQ(probe.params, (std::vector<std::string>{"{\"size\":3}", "none"}));
  EXPECT_EQ(probe.channels[1].viewId, 2);
  EXPECT_EQ(text("_creatorUtils.createNativeView('nope', {})"), "-1");
  EXPECT_EQ(text("_creatorUtils.createNativeView('echo', 'not an object')"), "-1");
  EXPECT_EQ(text("_creatorUtils.createNativeView()"), "-1");
  EXPECT_EQ(engine.nativeViews().instanceCount(), 2u);
}

TEST_F(NativeViewsTest, EventsReachTheElementAsJsonText) {
  // The element's _emitViewEvent gets the event name, plus the payload as JSON text when there is
  // one. So "hi" arrives as "\"hi\"", and an event without a payload gets one argument.
  text("var got = []; var el = {_emitViewEvent: function () { got.push(Array.prototype.slice.call(arguments)); }};"
       "_creatorUtils.createNativeView('echo', el)");
  ASSERT_EQ(probe.channels.size(), 1u);
  probe.channels[0].emit("ready");
  probe.channels[0].emit("size", nlohmann::json{{"w", 3}});
  probe.channels[0].emit("name", "hi");
  probe.channels[0].emit("bad", std::string("\xff"));  // cannot be written: dropped, event sent
  settle();
  EXPECT_EQ(text("JSON.stringify(got)"), R"([["ready"],["size","{\"w\":3}"],["name","\"hi\""],["bad"]])");
}

TEST_F(NativeViewsTest, CallsAreSettledByTheInstanceOrRejected) {
  text("var out = []; var id = _creatorUtils.createNativeView('echo', {});"
       "_creatorUtils.callNativeView(id, 'echo', [1, 'two'], function (v) { out.push('ok ' + v); },"
       "  function (e) { out.push('err ' + e); });"
       "_creatorUtils.callNativeView(id, 'other', [], function (v) { out.push('ok ' + v); },"
       "  function (e) { out.push('err ' + e); });"
       "_creatorUtils.callNativeView(99, 'echo', [], function (v) { out.push('ok ' + v); },"
       "  function (e) { out.push('err ' + e); });"
       "_creatorUtils.callNativeView(NaN, 'echo', [], null, function (e) { out.push('err ' + e); });");
  // Results land in call order. Unknown ids, including NaN, reject with "Unknown view: <id>", and
  // a null success callback is accepted when the call is rejected.
  EXPECT_EQ(text("out.join('|')"), "ok [1,\"two\"]|err Unknown method: other|err Unknown view: 99|err Unknown view: NaN");
}

TEST_F(NativeViewsTest, ReleasingAWorldDestroysOnlyItsViews) {
  text("var mine = {}; _creatorUtils.createNativeView('echo', mine)");
  // A separate script context stands for another world. The view is created directly through the
  // registry, against this context.
  JSGlobalContextRef other = JSGlobalContextCreate(nullptr);
  JSObjectRef otherElement = JSObjectMake(other, nullptr, nullptr);
  ASSERT_TRUE(engine.nativeViews().create("echo", other, otherElement).has_value());
  // Releasing the current world destroys only the one view made there. The other world's view
  // stays counted.
  engine.nativeViews().releaseAll(engine.currentContext());
  EXPECT_EQ(probe.destroyed, 1);
  EXPECT_EQ(engine.nativeViews().instanceCount(), 1u);
  // The other world's view still receives events (no handler: nothing happens).
  probe.channels[1].emit("still here");
  // A released view's channel drops what it emits, so the element of the released world gets
  // nothing.
  probe.channels[0].emit("gone");  // released: dropped
  settle();
  engine.nativeViews().releaseAll(other);
  EXPECT_EQ(probe.destroyed, 2);
  // The other world's views are released before its context, which brings destroyed to 2.
  JSGlobalContextRelease(other);
}

}  // namespace
