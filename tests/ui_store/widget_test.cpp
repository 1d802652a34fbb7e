// Widgets: ids, hosts, backdrops, outside-tap listeners, sizes and hiding.

#include "ui_store_fixture.h"

#include "ui/decorations/view_decorations.h"
#include "ui/screen/widget_host.h"

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

// Extends the fixture with widget hooks and a script helper, widget(extra), that builds a
// full-size centring widget holding a 100 x 100 green view. Its ol and cl listeners push into
// calls, and the keys of extra overwrite the defaults.
class WidgetTest : public UIStoreTest {
 protected:
  void SetUp() override {
    UIStoreTest::SetUp();
    store().onWidgetOpen = [this, inner = store().onWidgetOpen](const std::shared_ptr<WidgetHost>& host) {
      hookCalls.push_back("widgetOpen");
      inner(host);
    };
    store().onWidgetClose = [this, inner = store().onWidgetClose](const std::shared_ptr<WidgetHost>& host) {
      // Reads the first entry of widgetScreensById and logs whether its root node is still found
      // by handle. "built" here shows that the close hook ran before the tree was freed.
      hookCalls.push_back(std::string("widgetClose:") + (CreatorUIStore::getNode(handleValue(
                                                            store().widgetScreensById.begin()->second->rootNodePtr))
                                                             ? "built"
                                                             : "freed"));
      inner(host);
    };
    run(R"JS(
      var calls = [];
      function widget(extra) {
        var w = {type: "widget", ol: [function () { calls.push("ol"); }], cl: [function () { calls.push("cl"); }],
                 _style: {width: "100%", height: "100%", alignItems: "center", justifyContent: "center"},
                 children: [{type: "view", _style: {width: 100, height: 100, backgroundColor: "#00ff00"}}]};
        for (var k in extra) w[k] = extra[k];
        return w;
      }
    )JS");
  }
  // Reads the _id the store wrote onto the script object.
  std::uint64_t idOf(const std::string& name) { return static_cast<std::uint64_t>(number(name + "._id")); }
};

// The first widget gets id -1. After it is hidden, the next widget gets -2, not -1 again, and an
// id that was never given, such as -3, finds no screen.
TEST_F(WidgetTest, IdsCountDownAndAreNeverReused) {
  run("var w1 = widget({}); ui.showWidget(w1);");
  EXPECT_EQ(*CreatorUIStore::widgets().back()->screenId, -1);
  run("ui.hideWidget(w1); var w2 = widget({}); ui.showWidget(w2);");
  EXPECT_EQ(*CreatorUIStore::widgets().back()->screenId, -2);
  EXPECT_EQ(CreatorUIStore::getScreen(-2), CreatorUIStore::widgets().back());
  EXPECT_EQ(CreatorUIStore::getScreen(-3), nullptr);
  EXPECT_EQ(text("calls.join(' ')"), "") << "widgets never call open or close listeners";
}

// At 800 x 600, the host fills the root. The green child is centred at (400, 300), and the blue
// screen shows at (100, 100). With neither an overlay colour nor otl, a hit test there reaches the
// root, not the host.
TEST_F(WidgetTest, ShownWidgetsLieOverTheScreenLaidOutAtTheDisplaySize) {
  run("ui.openScreen({type: 'screen', _style: {backgroundColor: '#0000ff'}}); var w = widget({}); ui.showWidget(w);");
  EXPECT_EQ(hookCalls.back(), "widgetOpen");
  auto host = store().widgetHosts.at(idOf("w"));
  EXPECT_EQ(host->frame(), pv::Rect(0, 0, 800, 600));
  EXPECT_FALSE(host->interceptsTaps);
  EXPECT_FALSE(host->otl);
  const pv::Image image = render();
  EXPECT_TRUE(pixelNear(image, 400, 300, 0, 255, 0));
  EXPECT_TRUE(pixelNear(image, 100, 100, 0, 0, 255));
  EXPECT_EQ(root->root().hitTest({100, 100}), &root->root()) << "no backdrop: presses pass";
}

// The "dim" class supplies the overlay colour through the "$dim" key. Pixel (50, 50) lies outside
// the 350 to 450 square of the green child, so it shows the black backdrop. Removing the class
// clears the backdrop and the widget's entry in widgetOverlayColors.
TEST_F(WidgetTest, BackdropColourPaintsTheHostAndKeepsPresses) {
  run(R"JS(
    ui.openScreen({type: 'screen', _style: {backgroundColor: '#ffffff'}});
    var w = widget({_classes: ["dim"]}); w._style["$dim"] = {overlayColor: "#000000"}; w.otl = [function () {}];
    ui.showWidget(w);
  )JS");
  auto host = store().widgetHosts.at(idOf("w"));
  EXPECT_TRUE(host->interceptsTaps);
  EXPECT_TRUE(host->otl);
  EXPECT_TRUE(pixelNear(render(), 50, 50, 0, 0, 0));
  EXPECT_EQ(root->root().hitTest({50, 50}), host.get());
  setNodeClass(handleFromValue(idOf("w")), "dim", false);
  EXPECT_FALSE(host->interceptsTaps) << "reset: clear backdrop";
  EXPECT_EQ(CreatorUIStore::widgetOverlayColors().count(idOf("w")), 0u);
}

// With a size of 0 x 0, the content stays at an empty frame. Only setSize followed by
// layoutAllWidgets gives the content the full 800 x 600.
TEST_F(WidgetTest, WithoutADisplaySizeNothingIsLaidOutUntilLayoutAllWidgets) {
  store().setSize(0, 0);
  run("var w = widget({}); ui.showWidget(w);");
  auto host = store().widgetHosts.at(idOf("w"));
  // The content host gives the widget host the root's bounds, as the window does; the store
  // itself lays nothing out.
  ASSERT_FALSE(host->subviews().empty());
  EXPECT_EQ(host->subviews()[0]->frame(), pv::Rect());
  store().setSize(800, 600);
  store().layoutAllWidgets();
  EXPECT_EQ(host->frame(), pv::Rect(0, 0, 800, 600));
  EXPECT_EQ(host->subviews()[0]->frame(), pv::Rect(0, 0, 800, 600));
}

// After a hide, _id reads 0, the host is gone and the root is empty. Further hides on the same
// object, on an object without _id, or on a number log no hooks.
TEST_F(WidgetTest, HidingWritesZeroClosesBeforeFreeingAndASecondHideDoesNothing) {
  run("var w = widget({}); ui.showWidget(w);");
  const auto key = idOf("w");
  run("ui.hideWidget(w);");
  EXPECT_EQ(hookCalls.back(), "widgetClose:built");
  EXPECT_EQ(number("w._id"), 0);
  EXPECT_EQ(store().widgetHosts.count(key), 0u);
  EXPECT_TRUE(root->root().subviews().empty());
  hookCalls.clear();
  run("ui.hideWidget(w); ui.hideWidget({}); ui.hideWidget(5);");
  EXPECT_TRUE(hookCalls.empty());
}

// Fault: showing an object that is already shown would build a second tree over its "_id".
TEST_F(WidgetTest, ShowingAShownWidgetAgainDoesNothing) {
  // The second show keeps the same _id and adds no host and no widget.
  run("var w = widget({}); ui.showWidget(w); var first = w._id; ui.showWidget(w);");
  EXPECT_EQ(number("w._id"), number("first"));
  EXPECT_EQ(store().widgetHosts.size(), 1u);
  EXPECT_EQ(CreatorUIStore::widgets().size(), 1u);
}

}  // namespace
}  // namespace vantrel::testing
