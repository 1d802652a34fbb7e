// "native" nodes and the world's release: the live views of a released world are destroyed and
// their views leave the nodes that showed them, which stay on screen as empty nodes.

#include "ui_store_fixture.h"

#include "ui/native_views.h"
#include "ui/nodes/node_native.h"

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

// A test plug-in that owns one fresh view and counts destroy calls in an int the fixture owns. The
// fixture must therefore outlive every instance.
class Plain final : public NativeViewInstance {
 public:
  explicit Plain(int& destroyed) : view_(pv::View::make()), destroyed_(destroyed) {}
  std::shared_ptr<pv::View> view() const override { return view_; }
  void destroy() override { ++destroyed_; }

 private:
  std::shared_ptr<pv::View> view_;
  int& destroyed_;
};

class NativeNodeTest : public UIStoreTest {
 protected:
  void SetUp() override {
    UIStoreTest::SetUp();
    // The store gets only a weak reference to the engine's registry. Without it, native nodes host
    // nothing, as the second test shows by resetting it.
    store().nativeViews = engine->nativeViews().weak_from_this();
    // Factory for the "plain" view. It records each _value as JSON text, or "none" when there is
    // no value, so tests can check what reached the plug-in.
    engine->registerView("plain", [this](const std::optional<nlohmann::json>& value, NativeViewChannel) {
      values.push_back(value ? value->dump() : "none");
      return std::make_shared<Plain>(destroyed);
    });
  }
  // Returns null when the _id names no node or when the node is not a NodeNative.
  NodeNative* nodeOf(const std::string& name) {
    return dynamic_cast<NodeNative*>(CreatorUIStore::getNode(static_cast<std::uint64_t>(number(name + "._id"))));
  }
  int destroyed = 0;
  std::vector<std::string> values;
};

TEST_F(NativeNodeTest, AReleasedWorldTakesItsLiveViewsWithItsScreen) {
  engine->run("var booted = true;");
  run(R"JS(
    var n = {type: "native", _view: "plain", _value: {size: 3}, _style: {width: 40, height: 30}};
    ui.openScreen({type: "screen", children: [n]});
  )JS");
  // Held: the node goes with its screen.
  const std::shared_ptr<NodeProtocol> held =
      CreatorUIStore::getNodeShared(static_cast<std::uint64_t>(number("n._id")));
  // The node is looked up again by id and must be the same object the shared handle holds.
  NodeNative* node = nodeOf("n");
  ASSERT_TRUE(node);
  ASSERT_EQ(held.get(), node);
  EXPECT_EQ(values, std::vector<std::string>{"{\"size\":3}"});
  ASSERT_TRUE(node->hostedView());
  // The hosted view sits directly inside the node and fills the node's 40 by 30 style size.
  EXPECT_EQ(node->hostedView()->superview(), node);
  EXPECT_EQ(node->hostedView()->frame(), pv::Rect(0, 0, 40, 30));
  const std::shared_ptr<pv::View> hosted = node->hostedView();

  // Opening a project swaps the world. Its one plug-in is destroyed and its view leaves the node,
  // so the node keeps no view and no view id, and no screen stays current.
  eval(openProjectCall("test.report('new world');"));
  pump();
  EXPECT_EQ(takeReports(), std::vector<std::string>{"new world"});
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(engine->nativeViews().instanceCount(), 0u);
  EXPECT_EQ(hosted->superview(), nullptr) << "the destroyed plug-in's view left its node";
  EXPECT_FALSE(node->hostedView());
  EXPECT_FALSE(node->viewId());
  EXPECT_FALSE(store().currentScreen()) << "the ended world's screen went with it";

  // A later screen destroys nothing twice.
  run("ui.openScreen({type: 'screen'});");
  // The instance was already released with its world, so opening a new screen does not destroy it
  // a second time.
  EXPECT_EQ(destroyed, 1);
}

// "missing" is not registered and noName has no _view, so both stay empty and no _viewId reaches
// the script. After the registry is reset, even "plain" is not built: the factory never runs and
// values stays empty.
TEST_F(NativeNodeTest, WithoutARegistryOrAViewOfThatNameTheNodeStaysEmpty) {
  run(R"JS(
    var unknown = {type: "native", _view: "missing", _style: {width: 10, height: 10}};
    var noName = {type: "native", _style: {width: 10, height: 10}};
    ui.openScreen({type: "screen", children: [unknown, noName]});
  )JS");
  ASSERT_TRUE(nodeOf("unknown"));
  EXPECT_FALSE(nodeOf("unknown")->hostedView());
  EXPECT_TRUE(nodeOf("unknown")->subviews().empty());
  EXPECT_EQ(text("typeof unknown._viewId"), "undefined");
  store().nativeViews.reset();
  run(R"JS(
    var known = {type: "native", _view: "plain"};
    ui.openScreen({type: "screen", children: [known]});
  )JS");
  ASSERT_TRUE(nodeOf("known"));
  EXPECT_FALSE(nodeOf("known")->hostedView());
  EXPECT_TRUE(values.empty());
}

}  // namespace
}  // namespace vantrel::testing
