// What an edit costs the editable views, counted (never timed): the paragraph layouts built, the
// bytes handed to them and the bytes counted over for characters. Whatever the text holds, an
// edit lays out and counts what it changed and what is in sight; a paste lays the text out once.

#include "editing_support.h"
#include "pixel_support.h"

#include "platform/view/png.h"

#include <gtest/gtest.h>

#include <functional>

using namespace viewtest;

namespace {

constexpr int kLines = 2000;
constexpr std::size_t kLine = 72;  // with its line break

// kLines lines of 71 characters, each ending with a line break but the last.
std::string lines(int count = kLines) {
  static const char* words[] = {"alpha", "brisk", "copper", "delta", "ember", "fjord", "gleam", "harbor"};
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string line;
    for (int w = i; line.size() < kLine - 1; ++w) line += std::string(words[w % 8]) + ' ';
    line.resize(kLine - 1);
    text += line;
    if (i + 1 < count) text += '\n';
  }
  return text;
}

// One run of letters and digits without a break opportunity.
std::string unbrokenRun(std::size_t chars) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string text(chars, 'A');
  for (std::size_t i = 0; i < chars; ++i) text[i] = alphabet[(i * 7) % 62];
  return text;
}

struct EditorDesk : Desk {
  std::shared_ptr<TextView> area = std::make_shared<TextView>(Rect(10, 10, 300, 200));
  std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect(10, 230, 300, 30));

  EditorDesk() {
    root->addSubview(area);
    root->addSubview(field);
    area->setTextStyle(blackText());
    field->setTextStyle(blackText());
    setTextClipboard(nullptr);
    area->resetWork();
    field->resetWork();
  }
  // What a frame asks of the views after an edit: their measure, caret and pixels.
  void frame() {
    for (EditableText* view : {static_cast<EditableText*>(area.get()), static_cast<EditableText*>(field.get())}) {
      (void)view->contentSize();
      (void)view->caretRect();
    }
    (void)renderView(*root, root->frame().size(), 1.0, Color::white());
  }
};

// The middle of the middle paragraph.
std::size_t middle() { return kLines / 2 * kLine + kLine / 2; }
std::size_t paragraphStart() { return kLines / 2 * kLine; }

struct EditCase {
  const char* name;
  std::size_t (*caret)();
  std::function<void(EditorDesk&)> edit;
  std::size_t layouts;  // at most
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class TextAreaEdit : public ::testing::TestWithParam<EditCase> {};

// 2,000 paragraphs are laid out once; then one edit and one frame.
TEST_P(TextAreaEdit, LaysOutAndCountsOnlyWhatItChanged) {
  const EditCase& c = GetParam();
  EditorDesk d;
  const std::string text = lines();
  d.area->setText(text);
  d.dispatcher.setKeyView(d.area);
  d.area->setSelection(c.caret(), c.caret());
  d.frame();
  EXPECT_EQ(d.area->work().layouts, static_cast<std::size_t>(kLines));
  d.area->resetWork();
  c.edit(d);
  d.frame();
  const EditingWork& work = d.area->work();
  EXPECT_LE(work.layouts, c.layouts);
  EXPECT_LE(work.bytesLaidOut, (c.layouts + 1) * kLine) << "the paragraphs changed (two a line break joined)";
  EXPECT_LE(work.bytesCounted, 4 * kLine) << "characters are counted within a paragraph, never from the start";
}

const EditCase kEdits[] = {
        EditCase{"TypingInTheMiddle", middle, [](EditorDesk& d) { d.type("x"); }, 1},
        EditCase{"TypingAtTheEnd", [] { return lines().size(); }, [](EditorDesk& d) { d.type("x"); }, 1},
        EditCase{"BackspaceInTheMiddle", middle, [](EditorDesk& d) { d.key("Backspace"); }, 1},
        EditCase{"CtrlDeleteAWord", middle, [](EditorDesk& d) { d.key("Delete", "ctrl"); }, 1},
        EditCase{"ReturnSplitsTheParagraph", paragraphStart, [](EditorDesk& d) { d.key("Enter"); }, 2},
        EditCase{"BackspaceJoinsTwoParagraphs", paragraphStart, [](EditorDesk& d) { d.key("Backspace"); }, 1},
        EditCase{"UndoAndRedo", middle,
                 [](EditorDesk& d) {
                   d.type("x");
                   d.key("KeyZ", "ctrl");
                   d.key("KeyY", "ctrl");
                 },
                 3},
        EditCase{"CaretKeysLayOutNothing", middle,
                 [](EditorDesk& d) {
                   for (const char* key : {"ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End"})
                     d.key(key);
                   d.key("ArrowRight", "ctrl");
                   d.key("ArrowLeft", "ctrl+shift");
                 },
                 0},
        EditCase{"PressesInSightLayOutNothing", middle,
                 [](EditorDesk& d) {
                   const Rect f = d.area->frame();
                   d.click({f.x + 40, f.y + 50});
                   d.click({f.x + 40, f.y + 50}, 2);
                 },
                 0}};

INSTANTIATE_TEST_SUITE_P(Edits, TextAreaEdit, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<EditCase>& param) { return std::string(param.param.name); });

TEST(EditingWork, APasteLaysTheTextOutOnceAndAKeystrokeAfterItOneParagraph) {
  EditorDesk d;
  const std::string text = lines();
  textClipboard().write(text);
  d.dispatcher.setKeyView(d.area);
  d.key("KeyV", "ctrl");
  d.frame();
  EXPECT_EQ(d.area->text(), text);
  EXPECT_EQ(d.area->work().layouts, static_cast<std::size_t>(kLines)) << "one layout per paragraph, once";
  EXPECT_EQ(d.area->work().bytesLaidOut, text.size() - (kLines - 1)) << "every shown byte once";
  d.area->resetWork();
  d.type("x");
  d.frame();
  EXPECT_EQ(d.area->work().layouts, 1u);
  EXPECT_LE(d.area->work().bytesLaidOut, kLine);
}

// A single line is one paragraph: each edit lays it out once, a caret key not at all.
TEST(EditingWork, AFieldLaysOutItsLineOncePerEdit) {
  EditorDesk d;
  const std::string text = lines(500);
  textClipboard().write(text);
  d.dispatcher.setKeyView(d.field);
  d.key("KeyV", "ctrl");
  d.frame();
  const std::size_t line = d.field->text().size();
  EXPECT_EQ(d.field->work().bytesLaidOut, line);
  d.field->resetWork();
  d.key("ArrowLeft");
  d.key("End");
  d.frame();
  EXPECT_EQ(d.field->work().layouts, 0u);
  d.type("x");
  d.key("Backspace");
  d.frame();
  EXPECT_EQ(d.field->work().layouts, 2u);
  EXPECT_LE(d.field->work().bytesCounted, 3 * line);
}

// The break opportunities a long run is given are the layout's own: the value, the clipboard,
// caret movement and word selection see the run as it is.
TEST(EditingWork, AnUnbrokenRunWrapsAndEditsAsItIs) {
  EditorDesk d;
  const std::string run = unbrokenRun(400);
  d.area->setText(run);
  d.dispatcher.setKeyView(d.area);
  d.area->setSelection(0, 0);
  EXPECT_LE(d.area->contentSize().width, d.area->frame().width);
  const Rect firstLine = d.area->caretRect();
  EXPECT_GT(d.area->contentSize().height, 8 * firstLine.height) << "the run wraps";
  // Right moves one character at a time, everywhere.
  for (std::size_t i = 1; i <= run.size(); ++i) {
    d.key("ArrowRight");
    ASSERT_EQ(d.area->caret(), i);
  }
  d.key("ArrowLeft", "ctrl");
  EXPECT_EQ(d.area->caret(), 0u) << "one word";
  d.key("ArrowRight", "ctrl");
  EXPECT_EQ(d.area->caret(), run.size());
  // End stays on the first line.
  d.key("Home", "ctrl");
  d.key("End");
  EXPECT_GT(d.area->caret(), 20u);
  EXPECT_LT(d.area->caret(), 100u);
  EXPECT_EQ(d.area->caretRect().y, firstLine.y);
  // Down keeps the column, line by line.
  d.key("Home");
  d.key("ArrowDown");
  const std::size_t lineLength = d.area->caret();
  EXPECT_GT(d.area->caretRect().y, firstLine.y);
  EXPECT_NEAR(d.area->caretRect().x, firstLine.x, 1.0);
  d.key("ArrowDown");
  EXPECT_NEAR(static_cast<double>(d.area->caret()), 2.0 * lineLength, 8.0);
  // A double-click selects the whole run; copying gives it back unchanged.
  const Rect f = d.area->frame();
  d.click({f.x + 60, f.y + 30}, 2);
  EXPECT_EQ(d.area->selectedText(), run);
  d.key("KeyC", "ctrl");
  EXPECT_EQ(textClipboard().read(), run);
  d.type("!");
  d.key("KeyZ", "ctrl");
  EXPECT_EQ(d.area->text(), run);
}

// The breaks never split what shows as one character: a letter and its accent, an emoji and its
// modifier, joined emoji, flags.
TEST(EditingWork, ALongRunIsNeverBrokenInsideACharacter) {
  for (const std::string unit : {"e\u0301", "\U0001F44D\U0001F3FD", "\U0001F469\u200D\U0001F4BB",
                                 "\U0001F1EB\U0001F1F7", "a\u0308\u0323"}) {
    SCOPED_TRACE(unit);
    EditorDesk d;
    std::string run;
    for (int i = 0; i < 100; ++i) run += unit;
    d.area->setText(run);
    d.dispatcher.setKeyView(d.area);
    d.area->setSelection(0, 0);
    for (std::size_t at = unit.size(); at <= run.size(); at += unit.size()) {
      d.key("ArrowRight");
      ASSERT_EQ(d.area->caret(), at);
    }
  }
}

// A text area measured at another width than it shows is measured as a label: both wrap a text,
// long unbroken runs included, into the same lines.
TEST(EditingWork, ATextViewAndALabelWrapTheSameLines) {
  const std::string words = lines(6);
  for (const std::string& text : {unbrokenRun(400), words, words + " " + unbrokenRun(150) + " and more words",
                                  std::string("\n\n") + unbrokenRun(90) + "\n"}) {
    SCOPED_TRACE(text);
    EditorDesk d;
    d.area->setText(text);
    TextLayout label;
    label.setStyle(blackText());
    label.setText(text);
    const Size shown = d.area->contentSize();
    const Size measured = label.measure(d.area->frame().width);
    EXPECT_DOUBLE_EQ(shown.height, measured.height);
    EXPECT_LE(measured.width, d.area->frame().width);
  }
}

TEST(EditingWork, ACompositionOverParagraphsShowsThemAsOne) {
  EditorDesk d;
  d.area->setText("one\ntwo\nthree");
  d.dispatcher.setKeyView(d.area);
  const double oneLine = d.area->caretRect().height;
  d.area->setSelection(2, 9);
  d.compose("XY", 2);
  EXPECT_NEAR(d.area->contentSize().height, oneLine, 0.5) << "\"onXYhree\" shows on one line";
  EXPECT_EQ(d.area->text(), "one\ntwo\nthree");
  d.frame();
  d.type("XY");
  EXPECT_EQ(d.area->text(), "onXYhree");
  EXPECT_NEAR(d.area->contentSize().height, oneLine, 0.5);
  d.key("KeyZ", "ctrl");
  EXPECT_EQ(d.area->text(), "one\ntwo\nthree");
  EXPECT_NEAR(d.area->contentSize().height, 3 * oneLine, 1.5);
}

// Paragraphs laid out one by one draw as the whole text laid out at once did: stacked line by
// line, aligned, with the line height, the selection running over paragraph ends and the caret.
TEST(EditingWork, ParagraphsDrawAsOneText) {
  Desk d;
  auto area = std::make_shared<TextView>(Rect(5, 5, 230, 150));
  d.root->addSubview(area);
  TextStyle style = blackText(12);
  style.alignment = TextAlignment::Center;
  style.lineHeight = 19;
  area->setTextStyle(style);
  area->setText("a first paragraph that wraps over more than one line\n\nthird after an empty one\nfourth "
                "\xC3\xA9t\xC3\xA9 caf\xC3\xA9\tand words to wrap it\nlast");
  d.dispatcher.setKeyView(area);
  area->setSelection(25, 90);
  EXPECT_TRUE(matchesFixture(renderView(*d.root, {240, 160}), "paragraphs", 40, 12));
}

}  // namespace
