#pragma once
// What the single-line field and the multi-line text view share: the text with its caret and
// selection, editing by keys (Linux Control conventions), mouse and input method, the
// clipboard, undo and redo, and drawing with Pango, one layout per paragraph: an edit lays out
// again only the paragraphs it changed.
//
// Text enters only through TextInput events (a printable key's key-down inserts nothing) and
// TextEditing events, whose composition shows underlined at the caret and is not part of the
// text until a TextInput commits it. Positions are byte offsets into the UTF-8 text, always on
// character boundaries.

#include "platform/view/color.h"
#include "platform/view/text.h"
#include "platform/view/view.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::view {

class ParagraphLayouts;

// What a view's layouts have cost so far: the paragraph layouts it built, the bytes it handed
// them, and the bytes it counted characters over.
struct EditingWork {
  std::size_t layouts = 0;
  std::size_t bytesLaidOut = 0;
  std::size_t bytesCounted = 0;
};

class EditableText : public View {
 public:
  ~EditableText() override;

  // The text as code sets it: no change notice, the undo history starts afresh, the caret goes
  // to the end and any composition is dropped.
  void setText(std::string utf8);
  const std::string& text() const { return text_; }

  // Family, size, weight, italic, colour, alignment and (text views) line height are used.
  void setTextStyle(const TextStyle& style);
  const TextStyle& textStyle() const { return style_; }
  void setPlaceholder(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholderColor(Color color);
  Color placeholderColor() const { return placeholderColor_; }
  void setSelectionColor(Color color);
  // Room kept free inside the view's edges (the padding and border of whatever shows the view),
  // on top of the class's own insets: the text is laid out, drawn, scrolled and hit inside the
  // rest, and nothing of it shows over that room.
  void setContentPadding(EdgeInsets padding);
  const EdgeInsets& contentPadding() const { return padding_; }

  // Selection: the anchor stays where the selection began, the caret moves.
  std::size_t selectionAnchor() const { return anchor_; }
  std::size_t caret() const { return caret_; }
  std::size_t selectionStart() const { return std::min(anchor_, caret_); }
  std::size_t selectionEnd() const { return std::max(anchor_, caret_); }
  std::string selectedText() const { return text_.substr(selectionStart(), selectionEnd() - selectionStart()); }
  void setSelection(std::size_t anchor, std::size_t caret);
  void selectAll();

  // The input method's composition, empty when none.
  const std::string& markedText() const { return marked_; }

  // Called after each edit the user makes (typing, deleting, cutting, pasting, undo, redo, a
  // committed composition), once per edit; never for text set by code or compositions.
  void setChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }
  // Called with true when the view gains key focus and false when it loses it.
  void setFocusHandler(std::function<void(bool focused)> handler) { onFocus_ = std::move(handler); }
  // Called when Return ends the editing of a single line; the view keeps the focus and its text.
  void setEndEditingHandler(std::function<void()> handler) { onEndEditing_ = std::move(handler); }
  bool isFocused() const { return focused_; }

  // Editing commands, as the keys make them.
  void copy();
  void cut();
  void paste();
  bool undo();
  bool redo();
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }

  // The caret's rectangle in the view's own space.
  Rect caretRect() const;
  // The text's own size (without insets), for measuring.
  Size contentSize() const;

  // For tests: the layout work done since the view was made or the count was reset.
  const EditingWork& work() const { return work_; }
  void resetWork() { work_ = {}; }

  // View
  bool acceptsKeyFocus() const override { return true; }
  void didGainKeyFocus() override;
  void didLoseKeyFocus() override;
  bool wantsTextInput() const override { return focused_; }
  Rect textInputRect() const override;
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void mouseUp(const Event& event) override;
  void keyDown(const Event& event) override;
  void textInput(const Event& event) override;
  void textEditing(const Event& event) override;

 protected:
  explicit EditableText(bool multiline);

  void draw(cairo_t* cr) override;
  void didResize(Size oldSize) override;

  bool multiline() const { return multiline_; }
  // Secure text shows one bullet per character and is never copied.
  void setSecureText(bool secure);
  bool secureText() const { return secure_; }
  void setInsets(double horizontal, double vertical);
  double insetX() const { return insetX_; }
  double insetY() const { return insetY_; }
  // Where the layout's origin lies in the view, scrolling included.
  Point textOrigin() const;
  // Text views scroll vertically by the wheel.
  double scrollY() const { return scrollY_; }
  void scrollYBy(double delta);

 private:
  struct Edit {
    std::size_t at = 0;
    std::string removed;
    std::string inserted;
    std::size_t anchorBefore = 0;
    std::size_t caretBefore = 0;
    bool typing = false;
  };
  enum class Unit { Character, Word, Line, Document };

  // The paragraph layouts, in the view's current style, width and secure mode.
  const ParagraphLayouts& shown() const;
  // The composition or the selection it replaces changed.
  void compositionChanged();
  std::size_t indexAt(Point local) const;
  std::size_t moved(std::size_t from, bool forward, Unit unit) const;
  std::size_t verticallyMoved(std::size_t from, bool down);
  std::size_t lineEdge(std::size_t from, bool end) const;
  void wordAt(std::size_t index, std::size_t& start, std::size_t& end) const;
  void paragraphAt(std::size_t index, std::size_t& start, std::size_t& end) const;
  void moveCaret(std::size_t to, bool extend);
  void replaceSelection(std::string inserted, bool typing);
  void replaceRange(std::size_t start, std::size_t end, std::string inserted, bool typing);
  void deleteBy(bool forward, Unit unit);
  void applyEdit(std::size_t at, std::size_t removedLength, const std::string& inserted);
  std::string cleaned(std::string utf8) const;
  void selectionChanged();
  void keepCaretVisible();
  void notifyChange();
  double alignmentOffset() const;
  // The view's area inside the content padding, in its own space.
  Rect textBox() const;
  void drawSelection(cairo_t* cr, Point origin) const;
  void drawPlaceholder(cairo_t* cr, Point origin) const;

  const bool multiline_;
  bool secure_ = false;
  std::string text_;
  TextStyle style_;
  std::string placeholder_;
  Color placeholderColor_ = Color::white().withAlpha(0.4);
  Color selectionColor_ = Color::rgba(0.26, 0.52, 0.96, 0.45);
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
  std::string marked_;
  int markedCursor_ = 0;  // characters into the composition
  bool focused_ = false;
  bool coalesceTyping_ = false;
  double goalX_ = -1;  // kept through successive Up and Down presses
  bool dragging_ = false;
  bool dragByWord_ = false;
  double insetX_ = 0;
  double insetY_ = 0;
  EdgeInsets padding_;
  double scrollX_ = 0;
  double scrollY_ = 0;
  std::vector<Edit> undo_;
  std::vector<Edit> redo_;
  std::function<void()> onChange_;
  std::function<void(bool)> onFocus_;
  std::function<void()> onEndEditing_;
  mutable EditingWork work_;
  std::unique_ptr<ParagraphLayouts> paragraphs_;  // reads text_ and marked_
  mutable PangoLayout* placeholderLayout_ = nullptr;
  mutable bool placeholderDirty_ = true;
};

}  // namespace platform::view
