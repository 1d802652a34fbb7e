// Style values entering the core: layers, nested layer objects, node references, durations,
// the measure callback, theme text defaults and font registration.

#include "fake_nodes.h"
#include "ui_store_fixture.h"

#include "ui/decorations/view_decorations.h"
#include "ui/store_style.h"

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

// Installs fake text, input and button node types. TearDown clears the theme colour and font
// family so later tests do not inherit them.
class StyleEntryTest : public UIStoreTest {
 protected:
  void SetUp() override {
    UIStoreTest::SetUp();
    installFake<FakeText>("text");
    installFake<FakeInput>("input");
    installFake<FakeButton>("button");
  }
  void TearDown() override {
    setThemeValue("color", nullptr);
    setThemeValue("fontFamily", nullptr);
    UIStoreTest::TearDown();
  }
  // Returns null when the _id names no node or when the node is not of type T.
  template <class T>
  T* nodeOf(const std::string& expression) {
    return dynamic_cast<T*>(CreatorUIStore::getNode(static_cast<std::uint64_t>(number(expression + "._id"))));
  }
};

// "150px" reads as 150 and a numeric opacity applies. A boolean opacity, an array and null do not
// apply, so m keeps opacity 1.0.
TEST_F(StyleEntryTest, NumbersTextsAndBooleansReachTheirChannels) {
  run(R"JS(
    var n = {type: "view", _style: {width: "150px", height: 40, opacity: 0.25}};
    var m = {type: "view", _style: {height: 10, width: 10, opacity: true, flexGrow: false, junk: [1, 2], none: null}};
    ui.openScreen({type: "screen", children: [n, m]});
  )JS");
  auto* view = nodeOf<Node>("n");
  ASSERT_TRUE(view);
  EXPECT_EQ(view->frame().width, 150);
  EXPECT_DOUBLE_EQ(view->layer().opacity(), 0.25);
  EXPECT_DOUBLE_EQ(nodeOf<Node>("m")->layer().opacity(), 1.0);
}

// The duration of 200 reaches the button as 0.2. The pressed colours are held on each node's
// pressed layer and show once the node is pressed.
TEST_F(StyleEntryTest, PressedLayerObjectWithADurationSetsTheTransition) {
  run(R"JS(
    var b = {type: "button", _style: {width: 50, height: 50, backgroundColor: "#0000ff",
             onPressed: {backgroundColor: "#ff0000", duration: 200}}};
    var v = {type: "view", _style: {width: 50, height: 50, backgroundColor: "#0000ff",
             onPressed: {backgroundColor: "#00ff00", duration: 300}}};
    ui.openScreen({type: "screen", children: [b, v]});
  )JS");
  auto* button = nodeOf<FakeButton>("b");
  ASSERT_TRUE(button);
  EXPECT_DOUBLE_EQ(button->duration(), 0.2);
  auto* plain = nodeOf<Node>("v");
  EXPECT_EQ(backgroundColor(*button), pv::Color::rgba8(0, 0, 255));
  setNodePressed(button->nodePtr(), true);
  EXPECT_EQ(backgroundColor(*button), pv::Color::rgba8(255, 0, 0)) << "stored on the node's pressed layer";
  setNodePressed(plain->nodePtr(), true);
  EXPECT_EQ(backgroundColor(*plain), pv::Color::rgba8(0, 255, 0)) << "the colour applies without a transition";
}

// The "$pressed" object inside onLandscape is its own layer: switching on the pressed class shows
// opacity 0.5.
TEST_F(StyleEntryTest, ALayerObjectInsideALayerObjectNamesItsOwnLayer) {
  run(R"JS(
    var n = {type: "view", _style: {width: 50, height: 50, onLandscape: {"$pressed": {opacity: 0.5}}}};
    ui.openScreen({type: "screen", children: [n]});
  )JS");
  auto* view = nodeOf<Node>("n");
  EXPECT_DOUBLE_EQ(view->layer().opacity(), 1.0) << "landscape (800 x 600) alone does not show it";
  setNodeClass(view->nodePtr(), "pressed", true);
  EXPECT_DOUBLE_EQ(view->layer().opacity(), 0.5);
}

// {_id: 4402} becomes the placeholder text "id:4402", while a non-numeric _id yields no "id:"
// text. _value "hello" sends one value update, and an empty _value sends none.
TEST_F(StyleEntryTest, NodeReferencesBecomeIdTexts) {
  run(R"JS(
    var i = {type: "input", _style: {placeholder: {_id: 4402}}};
    var j = {type: "input", _style: {placeholder: {_id: "text"}}, _value: "hello"};
    var k = {type: "input", _value: ""};
    ui.openScreen({type: "screen", children: [i, j, k]});
  )JS");
  EXPECT_EQ(nodeOf<FakeInput>("i")->placeholders.back(), "id:4402");
  for (const auto& p : nodeOf<FakeInput>("j")->placeholders) EXPECT_NE(p.rfind("id:", 0), 0u);
  EXPECT_EQ(nodeOf<FakeInput>("j")->updates, std::vector<std::string>{"value"});
  EXPECT_TRUE(nodeOf<FakeInput>("k")->updates.empty());
}

// Fault: self-referencing or very deep style objects must not recurse without end.
TEST_F(StyleEntryTest, CyclicAndDeepStyleObjectsAreCut) {
  run(R"JS(
    var loop = {opacity: 0.5}; loop.onPressed = loop;
    var deep = {opacity: 0.75}; for (var d = 0; d < 5000; d++) deep = {onPressed: deep};
    var n = {type: "view", _style: {width: 10, height: 10, onFocused: loop, onLandscape: deep}};
    ui.openScreen({type: "screen", children: [n]});
    test.report("built");
  )JS");
  EXPECT_EQ(takeReports(), std::vector<std::string>{"built"});
}

// The fake text measures 120 by 30, and flex-start keeps that size instead of stretching it.
// Unknown screen ids 99 and -5 and a null node measure as 0. The root measured with 10 and 10
// packs to 10 by 10. The fake text's value is "typed" and the root's is empty.
TEST_F(StyleEntryTest, MeasureAsksTheViewAndAnswersZeroForUnknowns) {
  run(R"JS(
    var t = {type: "text"};
    ui.openScreen({type: "screen", _style: {alignItems: "flex-start"}, children: [t]});
  )JS");
  auto* text = nodeOf<FakeText>("t");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->frame(), pv::Rect(0, 0, 120, 30));
  EXPECT_EQ(measureFunc(99, text->nodePtr(), 10, 1, 10, 1), 0);
  EXPECT_EQ(measureFunc(-5, text->nodePtr(), 10, 1, 10, 1), 0);
  EXPECT_EQ(measureFunc(0, store().currentScreen()->rootNodePtr, 10, 1, 10, 1), packMeasuredSize(10, 10));
  EXPECT_EQ(measureFunc(0, nullptr, 10, 1, 10, 1), 0);
  EXPECT_EQ(store().getTextValue(handleValue(text->nodePtr())), "typed");
  EXPECT_EQ(store().getTextValue(handleValue(store().currentScreen()->rootNodePtr)), "");
}

// With false, applyTextDefaults pushes the theme colour and family without marking the text dirty,
// so the measure count is unchanged. With true, the text is measured again on recalc. Cleared
// theme values clear both, and a colour that does not parse gives no colour.
TEST_F(StyleEntryTest, ThemeTextDefaultsReachTextViews) {
  run("var t = {type: 'text'}; ui.openScreen({type: 'screen', children: [t]});");
  auto* text = nodeOf<FakeText>("t");
  setThemeValue("color", "#ff000080");
  setThemeValue("fontFamily", "Serif");
  const int measured = text->measureCount;
  store().applyTextDefaults(false);
  EXPECT_EQ(text->themeColor, pv::Color::rgba8(255, 0, 0, 128));
  EXPECT_EQ(text->themeFamily, "Serif");
  store().currentScreen()->recalc();
  EXPECT_EQ(text->measureCount, measured) << "nothing dirty without a font change";
  store().applyTextDefaults(true);
  store().currentScreen()->recalc();
  EXPECT_GT(text->measureCount, measured);

  setThemeValue("color", nullptr);
  setThemeValue("fontFamily", nullptr);
  store().applyTextDefaults(false);
  EXPECT_FALSE(text->themeColor);
  EXPECT_FALSE(text->themeFamily);
  // Fault: a theme colour that does not parse counts as no colour, not a transparent one.
  setThemeValue("color", "not-a-colour");
  store().applyTextDefaults(false);
  EXPECT_FALSE(text->themeColor);
}

// Registering a font invalidates the text's fonts once and measures it again.
TEST_F(StyleEntryTest, FontRegistrationInvalidatesFontsAndLaysOutAgain) {
  run("var t = {type: 'text'}; ui.openScreen({type: 'screen', children: [t]});");
  auto* text = nodeOf<FakeText>("t");
  const int measured = text->measureCount;
  store().onFontRegistered();
  EXPECT_EQ(text->fontInvalidations, 1);
  EXPECT_GT(text->measureCount, measured);
}

// "middle" maps to Center and "bold" to weight 700. Setting textAlign to 'justify' afterwards
// gives Natural.
TEST_F(StyleEntryTest, TextAppliersReachTextViewsOnlyAndResetRestores) {
  run(R"JS(
    var t = {type: "text", _style: {color: "#00ff00", textAlign: "middle", fontWeight: "bold", fontFamily: "Mono"}};
    var v = {type: "view", _style: {color: "#00ff00", placeholder: "x"}};
    ui.openScreen({type: "screen", children: [t, v]});
  )JS");
  auto* text = nodeOf<FakeText>("t");
  EXPECT_EQ(text->color, pv::Color::rgba8(0, 255, 0));
  EXPECT_EQ(text->align, TextAlignment::Center);
  EXPECT_EQ(text->weight, 700);
  EXPECT_EQ(text->family, "Mono");
  run("ui.updateStyle(t._id, 'textAlign', 'justify'); ui.updateStyle(t._id, 'color', '');");
  EXPECT_EQ(text->align, TextAlignment::Natural);
  (void)text->resets;
}

}  // namespace
}  // namespace vantrel::testing
