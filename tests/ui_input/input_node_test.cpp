// Input and text-area nodes through scripts: the events and their order as a user types, edits,
// composes and moves the focus; values set by the script; measures; placeholders and the secure
// field's rules in pixels.

#include "ui_bridge_fixture.h"

#include "platform/view/event_dispatcher.h"
#include "platform/view/text_clipboard.h"
#include "ui/nodes/node_input.h"
#include "ui/nodes/node_text.h"
#include "ui/nodes/node_text_area.h"
#include "ui/theme/theme.h"

#include <bit>

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

// Registers the text, input and text-area node classes and clears the theme's colour and font, so
// nodes use their defaults. It then puts an EventDispatcher on the root into the store, so
// synthetic mouse, key and text events reach the nodes.
class InputNodeTest : public UIBridgeTest {
 protected:
  void SetUp() override {
    UIBridgeTest::SetUp();
    registerTextNodeClass();
    registerInputNodeClass();
    registerTextAreaNodeClass();
    setThemeValue("color", nullptr);
    setThemeValue("fontFamily", nullptr);
    applyTheme();
    // The store keeps only a raw pointer to the dispatcher. TearDown therefore clears that pointer
    // before the dispatcher is destroyed.
    dispatcher = std::make_unique<pv::EventDispatcher>(root->root().shared_from_this());
    store().eventDispatcher = dispatcher.get();
    // listening() gives a node change, focus and blur listeners (cl, fl, bl). Each one appends
    // "name kind detail" to the log: change adds the text, and focus and blur add their argument
    // count.
    run(R"JS(
      var log = [];
      function listening(name, node) {
        node.cl = [function (t) { log.push(name + " cl " + t); }];
        node.fl = [function () { log.push(name + " fl " + arguments.length); }];
        node.bl = [function () { log.push(name + " bl " + arguments.length); }];
        return node;
      }
    )JS");
  }
  void TearDown() override {
    run("_creatorUI.closeScreen();");
    store().eventDispatcher = nullptr;
    dispatcher.reset();
    UIBridgeTest::TearDown();
  }

  // A black screen holding the given nodes in a column at (20, 20).
  void open(const std::string& children) {
    // alignItems 'flex-start' lets each child keep its own width instead of stretching to the
    // 400-point column.
    run("_creatorUI.openScreen({type: 'screen', _style: {backgroundColor: '#000000', width: '100%', height: '100%'},"
        " children: [{type: 'view', _style: {position: 'absolute', left: 20, top: 20, width: 400,"
        " alignItems: 'flex-start'}, children: [" + children + "]}]});");
  }
  pv::View& viewNamed(const std::string& name) { return viewOf(name)->view(); }
  // Converts the local origin to window coordinates and keeps the view's size, so clicks and pixel
  // counts use root-image positions.
  pv::Rect windowFrame(const std::string& name) {
    pv::View& v = viewNamed(name);
    const pv::Point origin = v.convertToWindow({0, 0});
    return {origin, v.frame().size()};
  }
  // Presses and releases 3 points in from the left edge, at mid height, which lands inside the
  // field near the start of its text.
  void click(const std::string& name) {
    const pv::Rect f = windowFrame(name);
    dispatcher->dispatch(pv::Event::mouse(pv::EventType::MouseDown, {f.x + 3, f.midY()}));
    dispatcher->dispatch(pv::Event::mouse(pv::EventType::MouseUp, {f.x + 3, f.midY()}));
  }
  // A key press is a down event followed by an up event with the same code and modifiers. Only
  // text input, not the key itself, inserts characters.
  void key(const std::string& code, unsigned modifiers = 0) {
    pv::Event down = pv::Event::key(pv::EventType::KeyDown, 0, code);
    down.modifiers = modifiers;
    dispatcher->dispatch(down);
    down.type = pv::EventType::KeyUp;
    dispatcher->dispatch(down);
  }
  void type(const std::string& text) { dispatcher->dispatch(pv::Event::textInput(text)); }
  // Sends marked (composing) text with a cursor position. This does not commit an edit.
  void compose(const std::string& text, int cursor) { dispatcher->dispatch(pv::Event::textEditing(text, cursor)); }
  // Returns the log and empties it, so each check sees only the events since the previous call.
  std::string logged() {
    std::string out = text("log.join('|')");
    run("log = [];");
    return out;
  }
  std::string value(const std::string& name) { return text("_creatorUI.getTextValue(" + name + "._id)"); }
  // Counts the pixels in the area whose three channels are each strictly within the tolerance. For
  // example, 102 with a tolerance of 20 accepts 83 to 121.
  static int count(const pv::Image& image, pv::Rect area, int r, int g, int b, int tolerance = 50) {
    int found = 0;
    for (int y = int(area.y); y < int(area.maxY()); ++y)
      for (int x = int(area.x); x < int(area.maxX()); ++x) {
        const auto p = image.pixel(x, y);
        if (std::abs(p.r - r) < tolerance && std::abs(p.g - g) < tolerance && std::abs(p.b - b) < tolerance) ++found;
      }
    return found;
  }

  std::unique_ptr<pv::EventDispatcher> dispatcher;
};

TEST_F(InputNodeTest, TypingEditingAndCompositionCallTheListenersInOrder) {
  open("listening('input', inp = {type: 'input'}), listening('area', area = {type: 'textarea'})");
  click("inp");
  EXPECT_EQ(logged(), "input fl 0");
  // Each change event carries the full value. Undo with Ctrl+Z and redo with Ctrl+Shift+Z each
  // report one change, giving the sequence H, Hi, H, committed text, H, committed text.
  key("KeyH", pv::kModifierShift);  // the key itself inserts nothing
  type("H");
  type("i");
  key("Backspace");
  compose("ya", 2);  // marked text is no edit
  EXPECT_EQ(value("inp"), "H");
  type("\xE3\x82\x84");
  key("KeyZ", pv::kModifierControl);
  key("KeyZ", pv::kModifierControl | pv::kModifierShift);
  EXPECT_EQ(logged(), "input cl H|input cl Hi|input cl H|input cl H\xE3\x82\x84|input cl H|input cl H\xE3\x82\x84");
  // Cut and paste into the text area: each one edit.
  key("KeyA", pv::kModifierControl);
  // Cutting everything reports one change with empty text. Tab then blurs the input and focuses
  // the area, a paste is one change, and Enter and Tab insert a newline and a tab character.
  key("KeyX", pv::kModifierControl);
  key("Tab");
  key("KeyV", pv::kModifierControl);
  key("Enter");
  key("Tab");  // a tab character in a text area
  EXPECT_EQ(logged(), "input cl |input bl 0|area fl 0|area cl H\xE3\x82\x84|area cl H\xE3\x82\x84\n|area cl H\xE3\x82\x84\n\t");
  // Inside a text area, plain Tab types a character, so moving focus back needs Ctrl+Shift+Tab.
  // That blurs the area before focusing the input.
  key("Tab", pv::kModifierControl | pv::kModifierShift);
  EXPECT_EQ(logged(), "area bl 0|input fl 0");
  EXPECT_EQ(value("area"), "H\xE3\x82\x84\n\t");
}

TEST_F(InputNodeTest, ScriptValuesApplyOneTurnLaterWithoutEvents) {
  open("listening('input', inp = {type: 'input', _value: 'first'}), listening('area', area = {type: 'textarea', _value: 7})");
  EXPECT_EQ(value("inp"), "first");
  // The numeric _value 7 is ignored at creation. Later, updateNode with 42 is applied as the text
  // "42", and the 'text' key does nothing on a text area.
  EXPECT_EQ(value("area"), "") << "only a string value is taken at creation";
  eval("_creatorUI.updateNode(inp._id, 'value', 'second'); var same = _creatorUI.getTextValue(inp._id);"
       "_creatorUI.updateNode(area._id, 'value', 42); _creatorUI.updateNode(area._id, 'text', 'ignored');");
  // updateNode does not apply within the same script turn: the value read straight after it is
  // still "first".
  EXPECT_EQ(text("same"), "first");
  pump();
  EXPECT_EQ(value("inp"), "second");
  EXPECT_EQ(value("area"), "42");
  run("_creatorUI.updateNode(inp._id, 'value', null);");
  EXPECT_EQ(value("inp"), "");
  // None of these script-set values fired a listener.
  EXPECT_EQ(logged(), "");
}

TEST_F(InputNodeTest, TextNodesHaveNoTextValue) {
  open("t = {type: 'text', _text: 'label'}");
  EXPECT_EQ(value("t"), "");
}

// An input measures one text line plus 8 points and a text area one line plus 12. The line is
// taken from the frame height of a one-line "Hg" text node.
TEST_F(InputNodeTest, MeasuresFollowTheFontAndTheText) {
  open("probe = {type: 'text', _text: 'Hg'}, fixed = {type: 'textarea', _style: {height: 90}},"
       "inp = {type: 'input', _style: {width: 150}}, area = {type: 'textarea', _style: {width: 200}}");
  const double line = viewNamed("probe").frame().height;
  ASSERT_GT(line, 10);
  EXPECT_EQ(viewNamed("inp").frame().size(), (pv::Size{150, line + 8}));
  EXPECT_EQ(viewNamed("area").frame().size(), (pv::Size{200, line + 12}));
  EXPECT_EQ(viewNamed("fixed").frame().height, 90);
  // Without any size from the layout: 200 points wide.
  auto unpack = [](std::int64_t packed) {
    const auto bits = static_cast<std::uint64_t>(packed);
    return pv::Size{std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32)),
                    std::bit_cast<float>(static_cast<std::uint32_t>(bits))};
  };
  // With NaN sizes and mode 0, both nodes fall back to 200 points wide.
  EXPECT_EQ(unpack(viewOf("inp")->measure(NAN, 0, NAN, 0)), (pv::Size{200, line + 8}));
  EXPECT_EQ(unpack(viewOf("area")->measure(NAN, 0, NAN, 0)), (pv::Size{200, line + 12}));
  EXPECT_EQ(unpack(viewOf("area")->measure(300, 1, 70, 1)), (pv::Size{300, 70})) << "an exact height is kept";

  // A font change by a style call measures the shown input and text area again.
  run("_creatorUI.updateStyle(inp._id, 'fontSize', 30); _creatorUI.updateStyle(probe._id, 'fontSize', 30);"
      "_creatorUI.updateStyle(area._id, 'fontSize', 30);");
  pump();
  const double bigLine = viewNamed("probe").frame().height;
  EXPECT_GT(bigLine, line);
  EXPECT_EQ(viewNamed("inp").frame().height, bigLine + 8);
  EXPECT_EQ(viewNamed("area").frame().height, bigLine + 12);

  // The text area grows with typed and set text and takes its fixed line height into account.
  click("area");
  type("one\ntwo\nthree");
  pump();
  // Three typed lines give about 3 lines plus 12 points, within 3 points. A lineHeight of 50 then
  // gives exactly 3 × 50 + 12 = 162.
  EXPECT_NEAR(viewNamed("area").frame().height, 3 * bigLine + 12, 3);
  run("_creatorUI.updateStyle(area._id, 'lineHeight', 50);");
  pump();
  EXPECT_EQ(viewNamed("area").frame().height, 3 * 50 + 12);
  run("_creatorUI.updateStyle(inp._id, 'lineHeight', 50);");  // a single line keeps its height
  // An input has a single line, so a lineHeight change leaves its height at the font's line plus
  // 8.
  EXPECT_EQ(viewNamed("inp").frame().height, bigLine + 8);
  run("_creatorUI.updateNode(area._id, 'value', 'x');");
  pump();
  // Setting the value to 'x' shrinks the area to one 50-point line plus 12. The fixed-height area
  // stays at 90.
  EXPECT_EQ(viewNamed("area").frame().height, 50 + 12);
  EXPECT_EQ(viewNamed("fixed").frame().height, 90);
}

TEST_F(InputNodeTest, PlaceholdersDrawInTheirColoursUntilThereIsText) {
  open("inp = {type: 'input', _style: {placeholder: 'Your name', placeholderColor: '#ff0000'}},"
       "plain = {type: 'input', _style: {placeholder: 'Default tint'}},"
       "area = {type: 'textarea', _style: {placeholder: 'Notes', placeholderColor: '#00ff00'}}");
  pv::Image shot = render();
  EXPECT_GT(count(shot, windowFrame("inp"), 255, 0, 0), 20);
  EXPECT_GT(count(shot, windowFrame("area"), 0, 255, 0), 20);
  // White at 40 % over black.
  EXPECT_GT(count(shot, windowFrame("plain"), 102, 102, 102, 20), 10);
  // The default placeholder is dimmed, so no pixel in the plain field reaches full white.
  EXPECT_EQ(count(shot, windowFrame("plain"), 255, 255, 255, 20), 0);

  click("area");  // a focused text area hides its placeholder; a focused input keeps it
  shot = render();
  EXPECT_EQ(count(shot, windowFrame("area"), 0, 255, 0), 0);
  click("inp");
  shot = render();
  // Once focus moves to the input, the area shows its placeholder again, and the input keeps its
  // own until text is typed.
  EXPECT_GT(count(shot, windowFrame("area"), 0, 255, 0), 20);
  EXPECT_GT(count(shot, windowFrame("inp"), 255, 0, 0), 20);
  type("Ann");
  shot = render();
  EXPECT_EQ(count(shot, windowFrame("inp"), 255, 0, 0), 0);
  EXPECT_GT(count(shot, windowFrame("inp"), 255, 255, 255, 30), 5) << "typed text in the theme-less white";
}

TEST_F(InputNodeTest, SecureFieldShowsBulletsNeverCopiesAndStillAnswersItsValue) {
  open("listening('pw', pw = {type: 'input', _style: {type: 'password', fontSize: 20}}),"
       "shown = {type: 'input', _style: {fontSize: 20}}");
  click("pw");
  type("hunter2");
  // The clipboard is preset so that copy and cut can be shown to leave it untouched.
  pv::textClipboard().write("kept");
  key("KeyA", pv::kModifierControl);
  key("KeyC", pv::kModifierControl);
  key("KeyX", pv::kModifierControl);
  EXPECT_EQ(pv::textClipboard().read(), "kept");
  EXPECT_EQ(value("pw"), "hunter2");
  // One text event gives one change. The cut in the secure field neither emptied it nor reported a
  // change.
  EXPECT_EQ(logged(), "pw fl 0|pw cl hunter2");

  // The same pixels as seven bullets typed in clear.
  click("shown");
  // Seven bullets, one for each character in the secure value.
  type("\u2022\u2022\u2022\u2022\u2022\u2022\u2022");
  key("Tab");  // back to the secure field: focus (and its caret) where it was
  click("shown");
  const pv::Image shot = render();
  const pv::Rect a = windowFrame("pw"), b = windowFrame("shown");
  // Compares the red channel of the two fields pixel by pixel and counts those differing by more
  // than 8.
  int differing = 0;
  for (int y = 0; y < int(a.height); ++y)
    for (int x = 0; x < int(a.width); ++x) {
      const auto p = shot.pixel(int(a.x) + x, int(a.y) + y), q = shot.pixel(int(b.x) + x, int(b.y) + y);
      differing += std::abs(p.r - q.r) > 8 ? 1 : 0;
    }
  EXPECT_LE(differing, 40) << "only the caret of the focused field differs";

  // Back to a plain field: the same characters in clear.
  run("_creatorUI.updateStyle(pw._id, 'type', 'text');");
  EXPECT_EQ(value("pw"), "hunter2");
  EXPECT_FALSE(dynamic_cast<NodeInput*>(viewOf("pw"))->secure());
}

TEST_F(InputNodeTest, ScriptsAndEditableViewsShareOneClipboard) {
  open("inp = {type: 'input'}");
  // The script writes the shared clipboard. Ctrl+V in the input then pastes that same text.
  run("_creatorUtils.clipboardWrite('from the script');");
  click("inp");
  key("KeyV", pv::kModifierControl);
  EXPECT_EQ(value("inp"), "from the script");
  // Home followed by Ctrl+Shift+Right selects the first word, "from". Ctrl+C puts it on the
  // clipboard, where the script reads it.
  key("Home");
  key("ArrowRight", pv::kModifierControl | pv::kModifierShift);
  key("KeyC", pv::kModifierControl);
  // clipboardRead calls the first callback with the text, or the second one when the clipboard is
  // empty.
  run("var read = ''; _creatorUtils.clipboardRead(function (t) { read = t; }, function () { read = 'empty'; });");
  EXPECT_EQ(text("read"), "from");
}

TEST_F(InputNodeTest, RemovingTheFocusedInputBlursItOnALaterTurn) {
  open("holder = {type: 'view', children: [listening('input', inp = {type: 'input'})]}");
  click("inp");
  EXPECT_EQ(logged(), "input fl 0");
  // No blur is logged while removeNode runs. It arrives on the next pump, and the dispatcher's key
  // view is cleared by then.
  eval("_creatorUI.removeNode(holder._id, inp); var during = log.length;");
  EXPECT_EQ(number("during"), 0);
  pump();
  EXPECT_EQ(logged(), "input bl 0");
  EXPECT_EQ(dispatcher->keyView(), nullptr);
}

TEST_F(InputNodeTest, SelfTestTypingPrefersInputsWithChangeListeners) {
  open("a = {type: 'input'}, listening('b', b = {type: 'input'})");
  // Input b is chosen over the earlier input a because it has change listeners. The typed text is
  // returned and reported as one change on b.
  EXPECT_EQ(store().debugTypeFirstInput("typed"), "typed");
  EXPECT_EQ(value("b"), "typed");
  EXPECT_EQ(value("a"), "");
  EXPECT_EQ(logged(), "b cl typed");
}

}  // namespace
}  // namespace vantrel::testing
