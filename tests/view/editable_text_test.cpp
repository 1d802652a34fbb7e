// Editable fields and text views driven by the events a user's keyboard, mouse and input
// method send through the dispatcher.

#include "editing_support.h"
#include "pixel_support.h"

#include "platform/view/png.h"

#include <gtest/gtest.h>

using namespace viewtest;

namespace {

struct FieldDesk : Desk {
  std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect(10, 10, 300, 30));
  std::shared_ptr<TextView> area = std::make_shared<TextView>(Rect(10, 60, 200, 200));
  int changes = 0;
  std::vector<std::string> seen;

  FieldDesk() {
    root->addSubview(field);
    root->addSubview(area);
    field->setTextStyle(blackText());
    area->setTextStyle(blackText());
    for (EditableText* view : {static_cast<EditableText*>(field.get()), static_cast<EditableText*>(area.get())}) {
      view->setChangeHandler([this, view] {
        ++changes;
        seen.push_back(view->text());
      });
    }
    setTextClipboard(nullptr);  // a fresh in-process clipboard
  }
  // Makes `view` the dispatcher's key view; the composition test passes nullptr to take focus away
  // from every view.
  void focus(const std::shared_ptr<View>& view) { dispatcher.setKeyView(view); }
};

// One key press on a view in a known state: the text, an anchor and caret as byte offsets, a key
// code, a modifier string ("" for none, joined with "+" as in "ctrl+shift"), and the expected text
// and selection afterwards. The caret may lie before the anchor: CtrlShiftLeft starts at 13 and
// expects anchor 13, caret 8. Offsets count bytes, so in MultibyteCharacter the caret at 3 sits
// after a two-byte sequence, and one Backspace removes both bytes and leaves the caret at 1.
struct KeyCase {
  const char* name;
  bool multiline;
  const char* text;
  std::size_t anchor, caret;
  const char* code;
  const char* modifiers;
  const char* expectText;
  std::size_t expectAnchor, expectCaret;
};

// Test names and failure messages show the case's name.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// Runs each KeyCase below as its own test, named by the case.
class EditingKeys : public ::testing::TestWithParam<KeyCase> {};

// The text is set before focusing and the selection after, so the case's anchor and caret are in
// place whatever focusing does to the selection.
TEST_P(EditingKeys, ActAsOnLinux) {
  const KeyCase& c = GetParam();
  FieldDesk d;
  // `multiline` picks the text view; otherwise the single-line field takes the key.
  EditableText& view = c.multiline ? static_cast<EditableText&>(*d.area) : *d.field;
  view.setText(c.text);
  d.focus(view.shared_from_this());
  view.setSelection(c.anchor, c.caret);
  d.key(c.code, c.modifiers);
  EXPECT_EQ(view.text(), c.expectText);
  EXPECT_EQ(view.selectionAnchor(), c.expectAnchor);
  EXPECT_EQ(view.caret(), c.expectCaret);
  // A case counts as an edit exactly when its text changes. Caret moves, selection changes and
  // no-ops such as BackspaceAtStart or ReturnInFieldKeepsTheTextAndSelectsIt must therefore report
  // no change at all.
  const bool edited = std::string(c.text) != c.expectText;
  EXPECT_EQ(d.changes, edited ? 1 : 0);
}

// "one two three": words at 0-3, 4-7, 8-13. The text view's text is two lines.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditingKeys,
    ::testing::Values(
        KeyCase{"Left", false, "one two three", 5, 5, "ArrowLeft", "", "one two three", 4, 4},
        KeyCase{"RightCollapsesSelection", false, "one two three", 2, 6, "ArrowRight", "", "one two three", 6, 6},
        KeyCase{"LeftCollapsesSelection", false, "one two three", 2, 6, "ArrowLeft", "", "one two three", 2, 2},
        KeyCase{"ShiftRightExtends", false, "one two three", 2, 6, "ArrowRight", "shift", "one two three", 2, 7},
        KeyCase{"CtrlRightToWordEnd", false, "one two three", 1, 1, "ArrowRight", "ctrl", "one two three", 3, 3},
        KeyCase{"CtrlRightNextWordEnd", false, "one two three", 3, 3, "ArrowRight", "ctrl", "one two three", 7, 7},
        KeyCase{"CtrlLeftToWordStart", false, "one two three", 6, 6, "ArrowLeft", "ctrl", "one two three", 4, 4},
        KeyCase{"CtrlShiftLeft", false, "one two three", 13, 13, "ArrowLeft", "ctrl+shift", "one two three", 13, 8},
        KeyCase{"Home", false, "one two three", 6, 6, "Home", "", "one two three", 0, 0},
        KeyCase{"ShiftEnd", false, "one two three", 6, 6, "End", "shift", "one two three", 6, 13},
        KeyCase{"CtrlA", false, "one two three", 6, 6, "KeyA", "ctrl", "one two three", 0, 13},
        KeyCase{"Backspace", false, "one two three", 6, 6, "Backspace", "", "one to three", 5, 5},
        KeyCase{"BackspaceSelection", false, "one two three", 4, 8, "Backspace", "", "one three", 4, 4},
        KeyCase{"CtrlBackspaceWord", false, "one two three", 7, 7, "Backspace", "ctrl", "one  three", 4, 4},
        KeyCase{"Delete", false, "one two three", 0, 0, "Delete", "", "ne two three", 0, 0},
        KeyCase{"CtrlDeleteWord", false, "one two three", 3, 3, "Delete", "ctrl", "one three", 3, 3},
        KeyCase{"BackspaceAtStart", false, "one", 0, 0, "Backspace", "", "one", 0, 0},
        KeyCase{"MultibyteCharacter", false, "a\xC3\xA9z", 3, 3, "Backspace", "", "az", 1, 1},
        KeyCase{"ReturnInFieldKeepsTheTextAndSelectsIt", false, "one", 1, 1, "Enter", "", "one", 0, 3},
        KeyCase{"ReturnInTextView", true, "one", 3, 3, "Enter", "", "one\n", 4, 4},
        KeyCase{"TabInTextView", true, "one", 1, 1, "Tab", "", "o\tne", 2, 2},
        KeyCase{"PrintableKeyInsertsNothing", false, "one", 3, 3, "KeyA", "", "one", 3, 3},
        KeyCase{"ShiftPrintableKeyInsertsNothing", true, "one", 3, 3, "KeyA", "shift", "one", 3, 3},
        KeyCase{"UpInFieldDoesNothing", false, "one", 1, 1, "ArrowUp", "", "one", 1, 1},
        KeyCase{"DownToNextLine", true, "abc\nabc", 1, 1, "ArrowDown", "", "abc\nabc", 5, 5},
        KeyCase{"UpToPreviousLine", true, "abc\nabc", 6, 6, "ArrowUp", "", "abc\nabc", 2, 2},
        KeyCase{"UpOnFirstLineGoesToStart", true, "abc\nabc", 2, 2, "ArrowUp", "", "abc\nabc", 0, 0},
        KeyCase{"ShiftDownExtends", true, "abc\nabc", 1, 1, "ArrowDown", "shift", "abc\nabc", 1, 5},
        KeyCase{"HomeInTextViewIsLineStart", true, "abc\nabc", 6, 6, "Home", "", "abc\nabc", 4, 4},
        KeyCase{"EndInTextViewIsLineEnd", true, "abc\nabc", 1, 1, "End", "", "abc\nabc", 3, 3},
        KeyCase{"CtrlEndInTextView", true, "abc\nabc", 1, 1, "End", "ctrl", "abc\nabc", 7, 7},
        KeyCase{"CtrlShiftHome", true, "abc\nabc", 6, 6, "Home", "ctrl+shift", "abc\nabc", 6, 0},
        KeyCase{"AltLeftIsNotForTheField", false, "one", 2, 2, "ArrowLeft", "alt", "one", 2, 2}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

// Enter and NumpadEnter each end editing of the field once, so `ended` reaches 2. The text stays
// and the field remains the key view.
TEST(Editing, ReturnEndsTheEditingOfALineAndTheFieldKeepsTheFocus) {
  FieldDesk d;
  int ended = 0, areaEnded = 0;
  std::vector<bool> focus;
  d.field->setEndEditingHandler([&] { ++ended; });
  d.field->setFocusHandler([&](bool focused) { focus.push_back(focused); });
  d.area->setEndEditingHandler([&] { ++areaEnded; });
  d.focus(d.field);
  d.type("done");
  d.key("Enter");
  d.key("NumpadEnter");
  EXPECT_EQ(ended, 2);
  EXPECT_EQ(d.field->text(), "done");
  EXPECT_EQ(d.dispatcher.keyView(), d.field.get());
  // The only recorded focus change is the `true` from the first d.focus call; a `false` here would
  // mean Return took the focus away.
  EXPECT_EQ(focus, std::vector<bool>{true}) << "the focus stays";
  // While the input method composes, Return is the composition's.
  d.compose("ka", 2);
  d.key("Enter");
  EXPECT_EQ(ended, 2);
  // The empty composition ends the marked text before focus moves to the text view.
  d.compose("", 0);
  // A text view takes Return as a line break.
  d.focus(d.area);
  d.key("Enter");
  EXPECT_EQ(areaEnded, 0);
  EXPECT_EQ(d.area->text(), "\n");
}

// The shifted KeyH press inserts nothing; only the three type calls add text, and each reports
// exactly one change.
TEST(Editing, TextArrivesOnlyAsTextInputAndEachEditIsReportedOnce) {
  FieldDesk d;
  d.focus(d.field);
  d.key("KeyH", "shift");
  d.type("H");
  d.type("i");
  d.type("!");
  EXPECT_EQ(d.field->text(), "Hi!");
  EXPECT_EQ(d.seen, (std::vector<std::string>{"H", "Hi", "Hi!"}));
  // Text set by code reports nothing.
  d.field->setText("set");
  EXPECT_EQ(d.changes, 3);
  // Newlines never reach a field; a text view keeps them as one kind.
  d.type("a\r\nb");
  EXPECT_EQ(d.field->text(), "setab");
  d.focus(d.area);
  d.type("x\r\ny\rz");
  EXPECT_EQ(d.area->text(), "x\ny\nz");
}

// The three typed letters form one undo step, and ArrowLeft closes it. X then goes in at offset 2,
// giving "abXc". Undo and redo each report a change, so `seen` holds eight texts. The third undo
// has nothing left and adds no entry. Ctrl+Shift+Z and Ctrl+Y both redo.
TEST(Editing, ConsecutiveTypingIsOneUndoStepAndRedoRestoresIt) {
  FieldDesk d;
  d.focus(d.field);
  for (const char* s : {"a", "b", "c"}) d.type(s);
  d.key("ArrowLeft");  // a caret move ends the step
  d.type("X");
  EXPECT_EQ(d.field->text(), "abXc");
  d.key("KeyZ", "ctrl");
  EXPECT_EQ(d.field->text(), "abc");
  d.key("KeyZ", "ctrl");
  EXPECT_EQ(d.field->text(), "");
  d.key("KeyZ", "ctrl");  // nothing left: no change reported
  d.key("KeyZ", "ctrl+shift");
  EXPECT_EQ(d.field->text(), "abc");
  d.key("KeyY", "ctrl");
  EXPECT_EQ(d.field->text(), "abXc");
  EXPECT_EQ(d.seen, (std::vector<std::string>{"a", "ab", "abc", "abXc", "abc", "", "abc", "abXc"}));
  // A new edit forgets what could be redone.
  d.key("KeyZ", "ctrl");
  d.key("Backspace");
  d.key("KeyY", "ctrl");
  EXPECT_EQ(d.field->text(), "ac");  // the undo put the caret back after "ab"
}

// Deleting the selected "world" (offsets 6 to 11) is its own undo step, and undoing it brings back
// the selection as well as the text.
TEST(Editing, DeletionsAreStepsOfTheirOwnAndUndoRestoresTheSelection) {
  FieldDesk d;
  d.focus(d.area);
  d.type("hello world");
  d.area->setSelection(6, 11);
  d.key("Backspace");
  EXPECT_EQ(d.area->text(), "hello ");
  d.key("KeyZ", "ctrl");
  EXPECT_EQ(d.area->text(), "hello world");
  EXPECT_EQ(d.area->selectionStart(), 6u);
  EXPECT_EQ(d.area->selectionEnd(), 11u);
}

// Copy, cut and paste go through textClipboard(), which the test reads and writes directly.
// Offsets: "copy me" has 7 bytes. Pasting "copy" at the end gives 11 bytes, and cutting 4 to 7
// removes " me".
TEST(Editing, ClipboardCopyCutAndPaste) {
  FieldDesk d;
  d.focus(d.field);
  d.type("copy me");
  d.field->setSelection(0, 4);
  d.key("KeyC", "ctrl");
  EXPECT_EQ(textClipboard().read(), "copy");
  d.key("End");
  d.key("KeyV", "ctrl");
  EXPECT_EQ(d.field->text(), "copy mecopy");
  d.field->setSelection(4, 7);
  d.key("KeyX", "ctrl");
  EXPECT_EQ(d.field->text(), "copycopy");
  EXPECT_EQ(textClipboard().read(), " me");
  // The Insert-key forms.
  d.key("Insert", "shift");
  EXPECT_EQ(d.field->text(), "copy mecopy");
  // Pasting lines into a field drops the line breaks.
  textClipboard().write("two\nlines");
  d.key("KeyV", "ctrl");
  EXPECT_EQ(d.field->text(), "copy metwolinescopy");
  EXPECT_EQ(d.changes, 5);  // the typing, three pastes and the cut
}

// With Ctrl+A selecting all, none of Ctrl+C, Ctrl+X, Ctrl+Insert or Shift+Delete may change the
// clipboard or the text.
TEST(Editing, SecureFieldNeverGivesItsTextAway) {
  FieldDesk d;
  d.field->setSecure(true);
  d.focus(d.field);
  d.type("secret");
  textClipboard().write("before");
  d.key("KeyA", "ctrl");
  d.key("KeyC", "ctrl");
  d.key("KeyX", "ctrl");
  d.key("Insert", "ctrl");
  d.key("Delete", "shift");
  EXPECT_EQ(textClipboard().read(), "before");
  EXPECT_EQ(d.field->text(), "secret");
  // The Ctrl+A selection is still in place, so the paste replaces the whole text with "before".
  d.key("KeyV", "ctrl");  // pasting in works
  EXPECT_EQ(d.field->text(), "before");
}

// The composition sits at the caret (offset 1 after ArrowLeft) as marked text, apart from the
// text. Only the type call that follows commits it.
TEST(Editing, CompositionShowsAtTheCaretAndOnlyACommitEntersTheText) {
  FieldDesk d;
  d.focus(d.field);
  d.type("ab");
  d.key("ArrowLeft");
  d.compose("ni", 2);
  EXPECT_EQ(d.field->text(), "ab");
  EXPECT_EQ(d.field->markedText(), "ni");
  // While the input method composes, Backspace belongs to the composition and must not delete from
  // the text.
  d.key("Backspace");  // the input method's key while it composes
  EXPECT_EQ(d.field->text(), "ab");
  d.compose("\xE4\xBD\xA0", 1);
  d.type("\xE4\xBD\xA0");
  EXPECT_EQ(d.field->text(), "a\xE4\xBD\xA0" "b");
  EXPECT_EQ(d.field->markedText(), "");
  // The committed sequence is three bytes, so the caret moves from 1 to 4.
  EXPECT_EQ(d.field->caret(), 4u);
  // An empty composition removes it without an edit.
  d.compose("xy", 1);
  d.compose("", 0);
  EXPECT_EQ(d.field->markedText(), "");
  EXPECT_EQ(d.field->text(), "a\xE4\xBD\xA0" "b");
  EXPECT_EQ(d.seen, (std::vector<std::string>{"ab", "a\xE4\xBD\xA0" "b"}));
  // The committed composition is one undo step.
  d.key("KeyZ", "ctrl");
  EXPECT_EQ(d.field->text(), "ab");
  // Losing focus drops an unfinished composition.
  d.compose("zz", 2);
  d.focus(nullptr);
  EXPECT_EQ(d.field->markedText(), "");
}

// Clicks use desk coordinates. The field's frame origin is added to x, and y is the vertical
// middle of the frame.
TEST(Editing, MouseSelectsByDragWordAndShiftPress) {
  FieldDesk d;
  d.field->setText("alpha beta gamma");
  const Rect f = d.field->frame();
  const double y = f.midY();
  // A press near the far left puts the caret at the start and focuses the field.
  d.click({f.x + 1, y});
  EXPECT_TRUE(d.field->isFocused());
  EXPECT_EQ(d.field->caret(), 0u);
  EXPECT_EQ(d.field->selectionAnchor(), 0u);
  // Shift+press far right extends to the end.
  d.click({f.maxX() - 2, y}, 1, "shift");
  EXPECT_EQ(d.field->selectionStart(), 0u);
  // "alpha beta gamma" is 16 bytes long, so a shift-press at the far right extends the selection
  // from 0 to the end.
  EXPECT_EQ(d.field->selectionEnd(), 16u);
  // A drag from the start to the far right selects everything.
  d.press({f.x + 1, y});
  d.drag({f.maxX() + 50, y});
  d.release({f.maxX() + 50, y});
  EXPECT_EQ(d.field->selectedText(), "alpha beta gamma");
  // A double-click in the middle word selects it.
  const Rect caretAtBeta = [&] {
    d.field->setSelection(8, 8);
    return d.field->caretRect();
  }();
  d.click({f.x + caretAtBeta.x, y}, 2);
  EXPECT_EQ(d.field->selectedText(), "beta");
}

// Two hundred w's overflow the 300-wide field. After typing, the caret at the end must stay inside
// the field. After Home, the field must scroll back so the caret sits within 5 of the left edge.
TEST(Editing, FieldScrollsSidewaysToKeepTheCaretInSight) {
  FieldDesk d;
  d.focus(d.field);
  d.type(std::string(200, 'w'));
  Rect caret = d.field->caretRect();
  EXPECT_GT(caret.x, 0);
  EXPECT_LE(caret.maxX(), d.field->frame().width);
  d.key("Home");
  caret = d.field->caretRect();
  EXPECT_GE(caret.x, 0);
  EXPECT_LT(caret.x, 5);
}

// The gap above the caret and the gap below it, inside the 30-high field, must agree to within one
// unit.
TEST(Editing, FieldTextIsVerticallyCentred) {
  FieldDesk d;
  d.field->setText("x");
  d.focus(d.field);
  const Rect caret = d.field->caretRect();
  const double above = caret.y, below = d.field->frame().height - caret.maxY();
  EXPECT_NEAR(above, below, 1.0);
}

// ---- Pixels ------------------------------------------------------------------------------------

Image render(View& root) { return renderView(root, root.frame().size(), 1.0, Color::white()); }

// Counts the pixels in `box` whose three channels are each within `tolerance` of r, g and b. The
// box edges are truncated to whole pixels, so a fractional edge drops its partial row or column.
int countPixels(const Image& image, const Rect& box, int r, int g, int b, int tolerance = 40) {
  int count = 0;
  for (int y = int(box.y); y < int(box.maxY()); ++y)
    for (int x = int(box.x); x < int(box.maxX()); ++x) {
      const auto p = image.pixel(x, y);
      if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance) ++count;
    }
  return count;
}

// A secure field holding "pass" must render pixel for pixel like a plain field holding the four
// escaped characters, one per letter. The dark-pixel count rules out two equally blank fields
// passing the comparison.
TEST(EditingPixels, SecureFieldDrawsOnlyOneBulletPerCharacter) {
  FieldDesk secure;
  secure.field->setSecure(true);
  secure.field->setText("pass");
  FieldDesk plain;
  plain.field->setText("\u2022\u2022\u2022\u2022");
  const Image a = render(*secure.root), b = render(*plain.root);
  ASSERT_EQ(a.width(), b.width());
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) differing += a.pixel(x, y) == b.pixel(x, y) ? 0 : 1;
  EXPECT_EQ(differing, 0);
  EXPECT_GT(countPixels(a, secure.field->frame(), 0, 0, 0), 4);
  // Switching back shows the same characters in clear.
  secure.field->setSecure(false);
  EXPECT_EQ(secure.field->text(), "pass");
}

// Each view's placeholder has its own colour, so red pixels can only come from the field's
// placeholder and blue pixels only from the text view's.
TEST(EditingPixels, PlaceholderShowsInItsColourUntilThereIsText) {
  FieldDesk d;
  d.field->setPlaceholder("Name");
  d.field->setPlaceholderColor(Color::rgba(1, 0, 0));
  d.area->setPlaceholder("Notes");
  d.area->setPlaceholderColor(Color::rgba(0, 0, 1));
  Image shot = render(*d.root);
  EXPECT_GT(countPixels(shot, d.field->frame(), 255, 0, 0), 10);
  EXPECT_GT(countPixels(shot, d.area->frame(), 0, 0, 255), 10);
  // The field keeps its placeholder while focused; the text view hides it.
  d.focus(d.area);
  shot = render(*d.root);
  // Focusing the text view hides its placeholder completely.
  EXPECT_EQ(countPixels(shot, d.area->frame(), 0, 0, 255), 0);
  d.focus(d.field);
  shot = render(*d.root);
  // The field keeps its red placeholder while focused, and the text view's blue placeholder
  // returns once it loses focus.
  EXPECT_GT(countPixels(shot, d.field->frame(), 255, 0, 0), 10);
  EXPECT_GT(countPixels(shot, d.area->frame(), 0, 0, 255), 10);
  d.type("x");
  shot = render(*d.root);
  EXPECT_EQ(countPixels(shot, d.field->frame(), 255, 0, 0), 0);
}

// The composed and the typed "mm" share glyphs and position. With tolerance 200, any darkish pixel
// counts, so anti-aliased edges are included. The composed field needs at least nine more of them,
// which is the underline.
TEST(EditingPixels, CompositionIsDrawnUnderlined) {
  FieldDesk composed;
  composed.focus(composed.field);
  composed.compose("mm", 2);
  FieldDesk typed;
  typed.focus(typed.field);
  typed.type("mm");
  const Rect box = composed.field->frame();
  const Image a = render(*composed.root), b = render(*typed.root);
  // The same glyphs, plus an underline row beneath them.
  EXPECT_GT(countPixels(a, box, 0, 0, 0, 200), countPixels(b, box, 0, 0, 0, 200) + 8);
}

}  // namespace
