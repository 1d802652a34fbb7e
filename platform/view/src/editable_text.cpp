/*
 * Implements the editable text behind single-line fields and multi-line views. The model is UTF-8
 * text with an anchor and a caret as byte offsets, laid out per paragraph by ParagraphLayouts and
 * drawn with Cairo and Pango. Settings changes redraw and call keepCaretVisible. Edits go through
 * replaceRange, which records undo entries (joining runs of typing), applies the change to text
 * and layouts together in applyEdit, and calls the change handler. Caret and word moves walk
 * Pango's log attributes across paragraphs with LogWalk. An input method's unfinished composition
 * lives in marked_, is shown at the selection, and is dropped by clicks, focus loss and committed
 * input.
 */
#include "platform/view/editable_text.h"

#include "platform/view/text_clipboard.h"
#include "platform/view/text_field.h"
#include "platform/view/text_view.h"
#include "paragraph_layouts.h"
#include "text_context.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::view {

namespace {

// In secure mode a composition's character count becomes display bytes by multiplying by this.
constexpr int kBulletBytes = 3;
constexpr double kCaretWidth = 1;
constexpr double kFieldInset = 2;

// Pango lengths count PANGO_SCALE (1024) units per point, so 2048 becomes 2.0.
double fromPango(int units) { return units / double(PANGO_SCALE); }
int toPango(double points) {
  if (!std::isfinite(points)) return 0;
  // NaN or infinity maps to 0. The clamp to ±1e6 points keeps the product (about 1.02e9) within
  // int range.
  return static_cast<int>(std::lround(std::clamp(points, -1e6, 1e6) * PANGO_SCALE));
}

std::string validUtf8(std::string utf8) {
  if (g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) return utf8;
  // g_utf8_make_valid replaces the invalid sequences. Valid input is returned unchanged.
  gchar* fixed = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
  std::string result(fixed);
  g_free(fixed);
  return result;
}

std::size_t characters(const std::string& s, EditingWork& work) {
  // Each scan charges the whole string length to work.bytesCounted.
  work.bytesCounted += s.size();
  return static_cast<std::size_t>(g_utf8_strlen(s.data(), static_cast<gssize>(s.size())));
}

// Byte offset of the character `chars` characters into s (clamped to its end).
std::size_t byteOfCharacter(const std::string& s, std::size_t chars, EditingWork& work) {
  // Counts at or past the end give s.size(). For example, in "héllo" (6 bytes), character 2 starts
  // at byte 3, because é takes two bytes.
  if (chars >= characters(s, work)) return s.size();
  work.bytesCounted += s.size();
  return static_cast<std::size_t>(g_utf8_offset_to_pointer(s.data(), static_cast<glong>(chars)) - s.data());
}

// Pango's cursor positions over all paragraphs, as one layout of the whole text would have
// them: a paragraph's last position stands where its line break is, and the position before a
// break the layout was given is passed over (the one after it stands for the same place).
class LogWalk {
 public:
  // Converts the model offset to a display byte within its paragraph, then counts characters up to
  // it, so c_ can index that layout's log attributes.
  LogWalk(const ParagraphLayouts& shown, std::size_t model, EditingWork& work) : shown_(&shown) {
    enter(shown.paragraphOf(model));
    byte_ = shown.toDisplay(p_, model);
    work.bytesCounted += static_cast<std::size_t>(byte_);
    c_ = g_utf8_pointer_to_offset(text_, text_ + byte_);
  }
  // True only at position 0 of the first paragraph that is not hidden.
  bool atStart() const { return c_ == 0 && previous() == npos; }
  bool atEnd() const { return c_ == chars_ && next() == npos; }
  // One position on; false at either end of the text.
  bool step(bool forward) {
    if (forward) {
      if (c_ < chars_) {
        byte_ = static_cast<int>(g_utf8_next_char(text_ + byte_) - text_);
        ++c_;
        return true;
      }
      // Past a paragraph's last position, the walk moves to position 0 of the next paragraph that
      // is not hidden.
      const std::size_t p = next();
      if (p == npos) return false;
      enter(p);
      c_ = 0;
      byte_ = 0;
      return true;
    }
    if (c_ > 0) {
      byte_ = static_cast<int>(g_utf8_prev_char(text_ + byte_) - text_);
      --c_;
      return true;
    }
    const std::size_t p = previous();
    if (p == npos) return false;
    enter(p);
    // Entering a paragraph backwards lands on its last position, at its end.
    c_ = chars_;
    byte_ = static_cast<int>(std::strlen(text_));
    return true;
  }
  // The position just before a break the layout was given is never a boundary, so moves pass over
  // it.
  bool passedOver() const { return shown_->beforeBreak(p_, byte_); }
  // c_ may equal chars_, because Pango gives one more attribute than there are characters.
  bool cursorPosition() const { return !passedOver() && attrs_[c_].is_cursor_position; }
  bool wordStart() const { return !passedOver() && attrs_[c_].is_word_start; }
  bool wordEnd() const { return !passedOver() && attrs_[c_].is_word_end; }
  std::size_t model() const { return shown_->toModel(p_, byte_); }
  // Compares paragraph and character only, so both walks must be over the same layouts.
  bool operator==(const LogWalk& other) const { return p_ == other.p_ && c_ == other.c_; }

 private:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  void enter(std::size_t p) {
    p_ = p;
    PangoLayout* layout = shown_->layout(p);
    text_ = pango_layout_get_text(layout);
    int count = 0;
    attrs_ = pango_layout_get_log_attrs_readonly(layout, &count);
    // Pango returns one log attribute per character plus one for the end.
    chars_ = count - 1;
  }
  std::size_t next() const {
    for (std::size_t p = p_ + 1; p < shown_->count(); ++p)
      if (!shown_->hidden(p)) return p;
    return npos;
  }
  std::size_t previous() const {
    // `p-- > 0` counts down from p_ - 1 to 0 without wrapping the unsigned index.
    for (std::size_t p = p_; p-- > 0;)
      if (!shown_->hidden(p)) return p;
    return npos;
  }

  const ParagraphLayouts* shown_;
  std::size_t p_ = 0;
  const char* text_ = "";
  const PangoLogAttr* attrs_ = nullptr;
  long chars_ = 0;
  long c_ = 0;
  int byte_ = 0;
};

// The in-process stand-in until the host sets the process's clipboard.
class LocalClipboard final : public TextClipboard {
 public:
  void write(const std::string& text) override { text_ = text; }
  std::optional<std::string> read() override { return text_; }

 private:
  std::optional<std::string> text_;
};

std::shared_ptr<TextClipboard>& clipboardSlot() {
  static std::shared_ptr<TextClipboard> slot = std::make_shared<LocalClipboard>();
  return slot;
}

}  // namespace

void setTextClipboard(std::shared_ptr<TextClipboard> clipboard) {
  // A null clipboard restores the in-memory one, so textClipboard always has something to
  // dereference.
  clipboardSlot() = clipboard ? std::move(clipboard) : std::make_shared<LocalClipboard>();
}

TextClipboard& textClipboard() { return *clipboardSlot(); }

// ---- Construction and settings ---------------------------------------------------------------

EditableText::EditableText(bool multiline)
    : multiline_(multiline), paragraphs_(std::make_unique<ParagraphLayouts>(multiline, text_, marked_, work_)) {}

EditableText::~EditableText() {
  // The placeholder layout is made only when drawn, so it may not exist.
  if (placeholderLayout_) g_object_unref(placeholderLayout_);
}

// A field gets a 2-point horizontal inset and no vertical one.
TextField::TextField() : EditableText(false) { setInsets(kFieldInset, 0); }

void EditableText::setText(std::string utf8) {
  // Invalid UTF-8 is repaired first, then line breaks are normalised or stripped. The undo and
  // redo history is cleared, because its offsets refer to the old text.
  utf8 = cleaned(validUtf8(std::move(utf8)));
  marked_.clear();
  undo_.clear();
  redo_.clear();
  coalesceTyping_ = false;
  // Identical text keeps the paragraph layouts; only the now-empty composition is re-applied.
  if (utf8 != text_) {
    text_ = std::move(utf8);
    paragraphs_->reset();
  } else {
    compositionChanged();
  }
  setNeedsDisplay();
  // The caret goes to the end, with an empty selection.
  anchor_ = caret_ = text_.size();
  selectionChanged();
}

void EditableText::setTextStyle(const TextStyle& style) {
  if (style == style_) return;
  style_ = style;
  setNeedsDisplay();
  // The placeholder's font comes from the style, so its layout must be rebuilt.
  placeholderDirty_ = true;
  keepCaretVisible();
}

void EditableText::setPlaceholder(std::string text) {
  text = validUtf8(std::move(text));
  if (text == placeholder_) return;
  placeholder_ = std::move(text);
  placeholderDirty_ = true;
  setNeedsDisplay();
}

void EditableText::setPlaceholderColor(Color color) {
  placeholderColor_ = color;
  setNeedsDisplay();
}

void EditableText::setSelectionColor(Color color) {
  selectionColor_ = color;
  setNeedsDisplay();
}

void EditableText::setSecureText(bool secure) {
  if (secure == secure_) return;
  secure_ = secure;
  setNeedsDisplay();
  keepCaretVisible();
}

void EditableText::setInsets(double horizontal, double vertical) {
  // Negative or non-finite insets become 0.
  insetX_ = std::isfinite(horizontal) ? std::max(horizontal, 0.0) : 0;
  insetY_ = std::isfinite(vertical) ? std::max(vertical, 0.0) : 0;
  setNeedsDisplay();
  keepCaretVisible();
}

void EditableText::setContentPadding(EdgeInsets padding) {
  // Each edge is clamped to [0, 1e6], and NaN or infinity becomes 0.
  auto clean = [](double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1e6) : 0.0; };
  padding = {clean(padding.top), clean(padding.left), clean(padding.bottom), clean(padding.right)};
  if (padding == padding_) return;
  padding_ = padding;
  setNeedsDisplay();
  keepCaretVisible();
}

Rect EditableText::textBox() const {
  const Size size = frame().size();
  // The frame less the padding, floored at zero. A 100-wide frame with padding 10 on each side
  // gives x 10 and width 80.
  return {padding_.left, padding_.top, std::max(size.width - padding_.left - padding_.right, 0.0),
          std::max(size.height - padding_.top - padding_.bottom, 0.0)};
}

void EditableText::didResize(Size) {
  // Only a multi-line view wraps to its width, so only it needs a redraw on resize.
  if (multiline_) setNeedsDisplay();
  keepCaretVisible();
}

// ---- What is shown ---------------------------------------------------------------------------

const ParagraphLayouts& EditableText::shown() const {
  LayoutShape shape;
  shape.style = style_;
  // Every reader of the layouts goes through here, so they always get the current style, secure
  // flag and wrap width. Multi-line text wraps to the box less both insets, at least 1 point;
  // single-line passes 0.
  shape.width = multiline_ ? std::max(textBox().width - 2 * insetX_, 1.0) : 0;
  shape.secure = secure_;
  paragraphs_->setShape(shape);
  return *paragraphs_;
}

void EditableText::compositionChanged() {
  // The composition is shown in place of the current selection range.
  paragraphs_->setComposition(selectionStart(), selectionEnd());
  setNeedsDisplay();
}

Size EditableText::contentSize() const {
  const ParagraphLayouts& layouts = shown();
  return {layouts.widest(), layouts.totalHeight()};
}

double EditableText::alignmentOffset() const {
  if (multiline_) return 0;
  const double available = textBox().width - 2 * insetX_;
  const double width = contentSize().width;
  // Text at least as wide as the room scrolls instead. Otherwise the spare width is split: with
  // 200 available and 120 used, centring gives 40 and right alignment gives 80.
  if (width >= available) return 0;
  if (style_.alignment == TextAlignment::Center) return (available - width) / 2;
  if (style_.alignment == TextAlignment::Right) return available - width;
  return 0;
}

Point EditableText::textOrigin() const {
  const Rect box = textBox();
  if (multiline_) return {box.x + insetX_, box.y + insetY_ - scrollY_};
  // One line, vertically centred in the field.
  const double lineHeight = contentSize().height;
  // The vertical offset is rounded to half points. A box 30 high with a 16.6 line gives 6.7, which
  // becomes 6.5.
  return {box.x + insetX_ + alignmentOffset() - scrollX_, box.y + std::round((box.height - lineHeight) / 2 * 2) / 2};
}

Rect EditableText::caretRect() const {
  const ParagraphLayouts& layouts = shown();
  std::size_t p = layouts.paragraphOf(caret_);
  int index = layouts.toDisplay(p, caret_);
  // While composing, the caret goes markedCursor_ characters into the marked text, counted in
  // bullet bytes when secure.
  if (!marked_.empty()) {
    // The caret the input method asks for inside its composition.
    p = layouts.paragraphOf(selectionStart());
    const auto chars = static_cast<std::size_t>(std::max(markedCursor_, 0));
    const std::size_t into = secure_ ? chars * kBulletBytes : byteOfCharacter(marked_, chars, work_);
    index = layouts.compositionDisplayStart() + static_cast<int>(into);
  }
  PangoRectangle strong;
  // Only Pango's strong cursor is used; the caret is always kCaretWidth wide.
  pango_layout_get_cursor_pos(layouts.layout(p), index, &strong, nullptr);
  const Point origin = textOrigin();
  return {origin.x + fromPango(strong.x), origin.y + layouts.top(p) + fromPango(strong.y), kCaretWidth,
          fromPango(strong.height)};
}

Rect EditableText::textInputRect() const {
  const Rect caret = caretRect();
  const Point topLeft = convertToWindow(caret.origin());
  return {topLeft.x, topLeft.y, caret.width, caret.height};
}

void EditableText::keepCaretVisible() {
  const Rect caret = caretRect();
  const Rect box = textBox();
  if (multiline_) {
    const Size content{0, shown().totalHeight()};
    const double visible = box.height - 2 * insetY_;
    // caret.y already has scrollY_ subtracted through textOrigin, so adding it back gives a
    // text-space position.
    const double top = caret.y + scrollY_ - insetY_ - box.y;  // caret in text space
    double scroll = scrollY_;
    if (content.height <= visible) {
      scroll = 0;
    } else {
      if (top < scroll) scroll = top;
      // The view scrolls just enough to show the caret, then clamps to [0, content - visible].
      // With visible 100, content 300, caret top 250, height 16 and scroll 0, scroll becomes 166.
      if (top + caret.height > scroll + visible) scroll = top + caret.height - visible;
      scroll = std::clamp(scroll, 0.0, content.height - visible);
    }
    if (scroll != scrollY_) {
      scrollY_ = scroll;
      setNeedsDisplay();
    }
    return;
  }
  const Size content = contentSize();
  const double visible = box.width - 2 * insetX_;
  const double x = caret.x + scrollX_ - insetX_ - box.x - alignmentOffset();  // caret in text space
  double scroll = scrollX_;
  // The caret's own width counts as content, so a caret after the last character still fits.
  if (content.width + kCaretWidth <= visible) {
    scroll = 0;
  } else {
    if (x < scroll) scroll = x;
    if (x + kCaretWidth > scroll + visible) scroll = x + kCaretWidth - visible;
    scroll = std::clamp(scroll, 0.0, content.width + kCaretWidth - visible);
  }
  if (scroll != scrollX_) {
    scrollX_ = scroll;
    setNeedsDisplay();
  }
}

void EditableText::scrollYBy(double delta) {
  if (!std::isfinite(delta)) return;
  const double visible = textBox().height - 2 * insetY_;
  const double most = std::max(0.0, shown().totalHeight() - visible);
  // Scrolling stays within [0, totalHeight - visible]; a non-finite delta is ignored.
  const double scroll = std::clamp(scrollY_ + delta, 0.0, most);
  if (scroll == scrollY_) return;
  scrollY_ = scroll;
  setNeedsDisplay();
}

void TextView::wheel(const Event& event) {
  const double before = scrollY();
  scrollYBy(event.wheelDeltaY);
  // When the scroll is unchanged (at a limit, or with nothing to scroll), the wheel event passes
  // on to View::wheel.
  if (scrollY() == before) View::wheel(event);  // nothing to scroll: the container may
}

void EditableText::drawSelection(cairo_t* cr, Point origin) const {
  const ParagraphLayouts& layouts = shown();
  const std::size_t selStart = selectionStart(), selEnd = selectionEnd();
  const Rect box = textBox();
  const double bottom = box.maxY() - origin.y;
  cairo_set_source_rgba(cr, selectionColor_.red, selectionColor_.green, selectionColor_.blue, selectionColor_.alpha);
  const std::size_t last = layouts.paragraphOf(selEnd);
  // Starts at the later of the selection's first paragraph and the first paragraph in sight, and
  // stops once a paragraph's top passes the bottom.
  for (std::size_t p = std::max(layouts.paragraphOf(selStart), layouts.paragraphAtY(box.y - origin.y)); p <= last;
       ++p) {
    if (layouts.hidden(p)) continue;
    const double top = layouts.top(p);
    if (top > bottom) break;
    PangoLayout* l = layouts.layout(p);
    // A selection that begins in an earlier paragraph starts at this paragraph's display offset 0.
    const int start = selStart <= layouts.begin(p) ? 0 : layouts.toDisplay(p, selStart);
    // A selection going on past the paragraph takes its line break.
    const int end = selEnd > layouts.end(p) ? layouts.toDisplay(p, layouts.end(p)) + 1 : layouts.toDisplay(p, selEnd);
    PangoLayoutIter* iter = pango_layout_get_iter(l);
    do {
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
      const int lineStart = line->start_index;
      const int lineEnd = line->start_index + line->length;
      // In a do-while, continue still reaches the condition, so the iterator advances past lines
      // outside the range.
      if (end < lineStart || start > lineEnd) continue;
      int y0, y1;
      pango_layout_iter_get_line_yrange(iter, &y0, &y1);
      int* ranges = nullptr;
      int count = 0;
      pango_layout_line_get_x_ranges(line, std::max(start, lineStart), std::min(end, lineEnd), &ranges, &count);
      for (int i = 0; i < count; ++i) {
        double x0 = fromPango(ranges[2 * i]), x1 = fromPango(ranges[2 * i + 1]);
        // A selection running on past the line's end shows a sliver for the line break.
        if (end > lineEnd && i == count - 1) x1 += 4;
        cairo_rectangle(cr, origin.x + x0, origin.y + top + fromPango(y0), std::max(x1 - x0, 0.0),
                        fromPango(y1 - y0));
      }
      g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
  }
  // All rectangles are filled at once, after every paragraph has added its own.
  cairo_fill(cr);
}

void EditableText::drawPlaceholder(cairo_t* cr, Point origin) const {
  // Text, font and paragraph mode are rebuilt only when marked dirty. The width is set on every
  // draw, because the box can change without marking anything.
  if (!placeholderLayout_) placeholderLayout_ = pango_layout_new(sharedTextContext());
  if (placeholderDirty_) {
    pango_layout_set_text(placeholderLayout_, placeholder_.data(), static_cast<int>(placeholder_.size()));
    PangoFontDescription* font = newFontDescription(style_);
    pango_layout_set_font_description(placeholderLayout_, font);
    pango_font_description_free(font);
    pango_layout_set_single_paragraph_mode(placeholderLayout_, !multiline_);
    placeholderDirty_ = false;
  }
  const Rect box = textBox();
  // In Pango, -1 means no wrapping width, which is what a single line needs.
  pango_layout_set_width(placeholderLayout_, multiline_ ? toPango(std::max(box.width - 2 * insetX_, 1.0)) : -1);
  cairo_set_source_rgba(cr, placeholderColor_.red, placeholderColor_.green, placeholderColor_.blue,
                        placeholderColor_.alpha);
  // A field's placeholder starts at the inset, ignoring scroll and alignment, which only the
  // text's own origin includes.
  cairo_move_to(cr, multiline_ ? origin.x : box.x + insetX_, origin.y);
  pango_cairo_show_layout(cr, placeholderLayout_);
}

void EditableText::draw(cairo_t* cr) {
  const Rect box = textBox();
  if (box.width <= 0 || box.height <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_clip(cr);
  const Point origin = textOrigin();
  if (text_.empty() && marked_.empty()) {
    // A focused multi-line view hides its placeholder; a field keeps showing it.
    if (!placeholder_.empty() && !(multiline_ && focused_)) drawPlaceholder(cr, origin);
  } else {
    // The selection is drawn under the text, and only while focused and not composing.
    if (focused_ && marked_.empty() && anchor_ != caret_) drawSelection(cr, origin);
    cairo_set_source_rgba(cr, style_.color.red, style_.color.green, style_.color.blue, style_.color.alpha);
    // Only the paragraphs in sight.
    const ParagraphLayouts& layouts = shown();
    const double bottom = box.maxY() - origin.y;
    for (std::size_t p = layouts.paragraphAtY(box.y - origin.y); p < layouts.count(); ++p) {
      if (layouts.hidden(p)) continue;
      const double top = layouts.top(p);
      if (top > bottom) break;
      cairo_move_to(cr, origin.x, origin.y + top);
      pango_cairo_show_layout(cr, layouts.layout(p));
    }
  }
  // A focused view draws its caret even when there is a selection, at the caret end.
  if (focused_) {
    const Rect caret = caretRect();
    cairo_set_source_rgba(cr, style_.color.red, style_.color.green, style_.color.blue, style_.color.alpha);
    cairo_rectangle(cr, caret.x, caret.y, caret.width, caret.height);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// ---- Positions -------------------------------------------------------------------------------

std::size_t EditableText::indexAt(Point local) const {
  const ParagraphLayouts& layouts = shown();
  const Point origin = textOrigin();
  const double y = local.y - origin.y;
  const std::size_t p = layouts.paragraphAtY(y);
  PangoLayout* l = layouts.layout(p);
  int index = 0, trailing = 0;
  // trailing counts characters past index, so a press on the right half of "é" at byte 1 resolves
  // to byte 3.
  pango_layout_xy_to_index(l, toPango(local.x - origin.x), toPango(y - layouts.top(p)), &index, &trailing);
  const char* text = pango_layout_get_text(l);
  const char* at = g_utf8_offset_to_pointer(text + index, trailing);
  return layouts.toModel(p, static_cast<int>(at - text));
}

// Cursor and word boundaries come from Pango's analysis of what is shown (bullets have no
// words, so a secure field moves to its ends by word).
std::size_t EditableText::moved(std::size_t from, bool forward, Unit unit) const {
  // Document moves go straight to 0 or the text length without walking.
  if (unit == Unit::Document) return forward ? text_.size() : 0;
  LogWalk walk(shown(), from, work_);
  auto boundary = [&] {
    if (unit == Unit::Character) return walk.cursorPosition();
    return forward ? walk.wordEnd() : walk.wordStart();
  };
  if (forward) {
    // The walk steps until it reaches a boundary or the text's end. For Character that is the next
    // cursor position, skipping inside a cluster; for Word it is a word end going forward and a
    // word start going back.
    while (walk.step(true) && !walk.atEnd() && !boundary()) {}
  } else {
    while (walk.step(false) && !walk.atStart() && !boundary()) {}
  }
  return walk.model();
}

void EditableText::wordAt(std::size_t index, std::size_t& start, std::size_t& end) const {
  const ParagraphLayouts& layouts = shown();
  LogWalk c(layouts, index, work_);
  // An index at the end of the text moves back one step, so a double click after the last
  // character selects the last word.
  if (c.atEnd() && !c.atStart()) c.step(false);  // past the end: the last character's word
  // The nearest word boundary at or before c says whether c is inside a word or in a gap.
  LogWalk s = c;
  while (!s.atStart() && !s.wordStart() && !s.wordEnd()) s.step(false);
  LogWalk e = c;
  // Inside a word, the range runs from its start to its end. Between words, it covers the gap: in
  // "ab cd", index 1 gives [0,2] and index 2 gives [2,3].
  if (s.wordStart() && !c.atEnd()) {
    e = s;
    e.step(true);
    while (!e.atEnd() && !e.wordEnd()) e.step(true);
  } else {
    // A gap: from the previous word's end to the next word's start.
    while (!s.atStart() && !s.wordEnd()) s.step(false);
    while (!e.atEnd() && !e.wordStart()) e.step(true);
    if (e == c && !e.atEnd()) e.step(true);
  }
  start = s.model();
  end = e.model();
}

void EditableText::paragraphAt(std::size_t index, std::size_t& start, std::size_t& end) const {
  if (!multiline_) {
    start = 0;
    end = text_.size();
    return;
  }
  // In "ab\ncd", index 4 gives start 3 (just after the break) and end 5 (the text end).
  const std::size_t before = index == 0 ? std::string::npos : text_.rfind('\n', index - 1);
  start = before == std::string::npos ? 0 : before + 1;
  const std::size_t after = text_.find('\n', index);
  end = after == std::string::npos ? text_.size() : after;
}

namespace {

// The last place on a wrapped line: before the character (or the space) the line ends with, and
// before a break the layout was given, so that the caret stays on the line.
int wrappedLineEnd(const ParagraphLayouts& layouts, std::size_t p, const char* text, int lineEnd) {
  // Steps back one character from lineEnd, and once more when that lands before a break the layout
  // was given. An index right at lineEnd would show at the start of the next line.
  int edge = static_cast<int>(g_utf8_find_prev_char(text, text + lineEnd) - text);
  if (layouts.beforeBreak(p, edge)) edge = static_cast<int>(g_utf8_find_prev_char(text, text + edge) - text);
  return edge;
}

}  // namespace

std::size_t EditableText::lineEdge(std::size_t from, bool end) const {
  if (!multiline_) return end ? text_.size() : 0;
  const ParagraphLayouts& layouts = shown();
  const std::size_t p = layouts.paragraphOf(from);
  PangoLayout* l = layouts.layout(p);
  int line = 0, x = 0;
  pango_layout_index_to_line_x(l, layouts.toDisplay(p, from), FALSE, &line, &x);
  PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(l, line);
  if (!layoutLine) return from;
  if (!end) return layouts.toModel(p, layoutLine->start_index);
  int edge = layoutLine->start_index + layoutLine->length;
  const char* text = pango_layout_get_text(l);
  // Only a wrapped line that is not the last and does not end at a newline or the text's end is
  // pulled back. Other lines use their end directly.
  if (line + 1 < pango_layout_get_line_count(l) && edge > layoutLine->start_index && text[edge] != '\0' &&
      text[edge] != '\n')
    edge = wrappedLineEnd(layouts, p, text, edge);
  return layouts.toModel(p, edge);
}

std::size_t EditableText::verticallyMoved(std::size_t from, bool down) {
  const ParagraphLayouts& layouts = shown();
  std::size_t p = layouts.paragraphOf(from);
  PangoLayout* l = layouts.layout(p);
  int line = 0, x = 0;
  pango_layout_index_to_line_x(l, layouts.toDisplay(p, from), FALSE, &line, &x);
  // goalX_ keeps the column, in Pango units, from the first of a run of vertical moves, so moving
  // through short lines returns to it.
  if (goalX_ < 0) goalX_ = x;
  int target = line + (down ? 1 : -1);
  // Past the paragraph's first or last line: the next shown paragraph's nearest line.
  while (target < 0 || target >= pango_layout_get_line_count(l)) {
    if (target < 0) {
      // Moving up from the first paragraph gives 0, and moving down past the last gives the text
      // length.
      if (p == 0) return 0;
      --p;
    } else {
      if (p + 1 >= layouts.count()) return text_.size();
      ++p;
    }
    // A hidden paragraph leaves target and layout unchanged, so the loop goes on in the same
    // direction.
    if (layouts.hidden(p)) continue;
    l = layouts.layout(p);
    target = target < 0 ? pango_layout_get_line_count(l) - 1 : 0;
  }
  PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(l, target);
  int index = 0, trailing = 0;
  pango_layout_line_x_to_index(layoutLine, static_cast<int>(goalX_), &index, &trailing);
  const char* text = pango_layout_get_text(l);
  int result = static_cast<int>(g_utf8_offset_to_pointer(text + index, trailing) - text);
  // Past the end of a wrapped line: stay on it.
  const int lineEnd = layoutLine->start_index + layoutLine->length;
  // A trailing hit past a wrapped line's end would land on the next line, so it is pulled back.
  if (trailing && result >= lineEnd && target + 1 < pango_layout_get_line_count(l) && text[lineEnd] != '\n')
    result = wrappedLineEnd(layouts, p, text, lineEnd);
  return layouts.toModel(p, result);
}

// ---- Selection -------------------------------------------------------------------------------

void EditableText::setSelection(std::size_t anchor, std::size_t caret) {
  auto boundary = [this](std::size_t i) {
    i = std::min(i, text_.size());
    while (i > 0 && i < text_.size() && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) --i;
    return i;
  };
  anchor_ = boundary(anchor);
  caret_ = boundary(caret);
  coalesceTyping_ = false;
  selectionChanged();
}

void EditableText::selectAll() { setSelection(0, text_.size()); }

void EditableText::selectionChanged() {
  // A composition follows the selection, so it is re-placed before scrolling and redrawing.
  if (!marked_.empty()) compositionChanged();
  keepCaretVisible();
  setNeedsDisplay();
}

void EditableText::moveCaret(std::size_t to, bool extend) {
  caret_ = to;
  // Without extend, the selection collapses to the new caret. Any caret move ends typing
  // coalescing, so the next typing gets its own undo entry.
  if (!extend) anchor_ = to;
  coalesceTyping_ = false;
  selectionChanged();
}

// ---- Editing ---------------------------------------------------------------------------------

std::string EditableText::cleaned(std::string utf8) const {
  if (multiline_) {
    // One kind of line break inside the view.
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      // CR and CRLF each become LF: "a\r\nb\rc" becomes "a\nb\nc".
      if (utf8[i] == '\r') {
        out += '\n';
        if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      } else {
        out += utf8[i];
      }
    }
    return out;
  }
  // A single-line field drops every CR and LF.
  utf8.erase(std::remove_if(utf8.begin(), utf8.end(), [](char c) { return c == '\n' || c == '\r'; }), utf8.end());
  return utf8;
}

void EditableText::applyEdit(std::size_t at, std::size_t removedLength, const std::string& inserted) {
  text_.replace(at, removedLength, inserted);
  // The paragraph layouts take the same replacement, so their offsets keep matching text_. No undo
  // entry or notification is made here.
  paragraphs_->replaced(at, removedLength, inserted.size());
  if (!marked_.empty()) compositionChanged();
  setNeedsDisplay();
}

void EditableText::replaceRange(std::size_t start, std::size_t end, std::string inserted, bool typing) {
  // An empty edit changes nothing: no undo entry, and redo is left intact.
  if (start == end && inserted.empty()) return;
  redo_.clear();
  // Typing at the end of the previous typed insertion extends that entry. Typing "a" at 5 and then
  // "b" at 6 gives one entry inserting "ab", which one undo removes.
  const bool joins = typing && coalesceTyping_ && start == end && !undo_.empty() && undo_.back().typing &&
                     undo_.back().at + undo_.back().inserted.size() == start;
  if (joins) {
    undo_.back().inserted += inserted;
  } else {
    // Each entry keeps the removed text and the selection before the edit, so undo can restore
    // both.
    undo_.push_back({start, text_.substr(start, end - start), inserted, anchor_, caret_, typing});
  }
  applyEdit(start, end - start, inserted);
  anchor_ = caret_ = start + inserted.size();
  coalesceTyping_ = typing;
  // After an edit, the next vertical move takes its column afresh.
  goalX_ = -1;
  keepCaretVisible();
  notifyChange();
}

void EditableText::replaceSelection(std::string inserted, bool typing) {
  replaceRange(selectionStart(), selectionEnd(), std::move(inserted), typing);
}

void EditableText::deleteBy(bool forward, Unit unit) {
  if (anchor_ != caret_) {
    // A selection is deleted whole, whatever the direction or unit.
    replaceSelection("", false);
    return;
  }
  const std::size_t other = moved(caret_, forward, unit);
  // At the text's edge there is nothing to delete.
  if (other == caret_) return;
  replaceRange(std::min(other, caret_), std::max(other, caret_), "", false);
}

void EditableText::notifyChange() {
  setNeedsDisplay();
  if (onChange_) {
    // The handler may replace itself.
    auto handler = onChange_;
    handler();
  }
}

bool EditableText::undo() {
  if (undo_.empty()) return false;
  Edit edit = std::move(undo_.back());
  undo_.pop_back();
  marked_.clear();
  // Undo swaps the inserted text back for the removed text. The old selection is clamped to the
  // current length.
  applyEdit(edit.at, edit.inserted.size(), edit.removed);
  anchor_ = std::min(edit.anchorBefore, text_.size());
  caret_ = std::min(edit.caretBefore, text_.size());
  redo_.push_back(std::move(edit));
  coalesceTyping_ = false;
  keepCaretVisible();
  notifyChange();
  return true;
}

bool EditableText::redo() {
  if (redo_.empty()) return false;
  Edit edit = std::move(redo_.back());
  redo_.pop_back();
  marked_.clear();
  applyEdit(edit.at, edit.removed.size(), edit.inserted);
  // Redo leaves the caret after the inserted text, as the edit itself did.
  anchor_ = caret_ = edit.at + edit.inserted.size();
  undo_.push_back(std::move(edit));
  coalesceTyping_ = false;
  keepCaretVisible();
  notifyChange();
  return true;
}

void EditableText::copy() {
  if (secure_ || anchor_ == caret_) return;  // a secure text never leaves the field
  textClipboard().write(selectedText());
}

void EditableText::cut() {
  // Cut is refused for secure text too, leaving the text in place.
  if (secure_ || anchor_ == caret_) return;
  textClipboard().write(selectedText());
  replaceSelection("", false);
}

void EditableText::paste() {
  std::optional<std::string> pasted = textClipboard().read();
  if (!pasted) return;
  std::string text = cleaned(validUtf8(std::move(*pasted)));
  // Text that cleans to nothing, such as a lone newline pasted into a field, makes no edit.
  if (text.empty()) return;
  replaceSelection(std::move(text), false);
}

// ---- Events ----------------------------------------------------------------------------------

void EditableText::didGainKeyFocus() {
  focused_ = true;
  coalesceTyping_ = false;
  // A field that takes the focus shows all its text selected; a press then places the caret.
  if (!multiline_) {
    anchor_ = 0;
    caret_ = text_.size();
  }
  selectionChanged();
  if (onFocus_) {
    // Copied so the handler may replace onFocus_ while it runs.
    auto handler = onFocus_;
    handler(true);
  }
}

void EditableText::didLoseKeyFocus() {
  focused_ = false;
  // Losing focus ends any drag in progress.
  dragging_ = false;
  if (!marked_.empty()) {
    marked_.clear();  // an unfinished composition is dropped
    compositionChanged();
  }
  setNeedsDisplay();
  if (onFocus_) {
    auto handler = onFocus_;
    handler(false);
  }
}

void EditableText::mouseDown(const Event& event) {
  // Buttons other than the left one go to the View.
  if (event.button != MouseButton::Left) return View::mouseDown(event);
  if (!marked_.empty()) {
    marked_.clear();
    compositionChanged();
  }
  const Point local = convertFromWindow(event.location);
  const std::size_t index = indexAt(local);
  dragging_ = true;
  dragByWord_ = false;
  goalX_ = -1;
  // A triple click selects the paragraph. A double click selects the word, and dragging then
  // extends by whole words. A single click places the caret, and Shift extends the selection.
  if (event.clickCount >= 3) {
    std::size_t start = 0, end = 0;
    paragraphAt(index, start, end);
    setSelection(start, end);
  } else if (event.clickCount == 2) {
    std::size_t start = 0, end = 0;
    wordAt(index, start, end);
    setSelection(start, end);
    dragByWord_ = true;
  } else {
    moveCaret(index, (event.modifiers & kModifierShift) != 0);
  }
}

void EditableText::mouseDragged(const Event& event) {
  if (!dragging_) return View::mouseDragged(event);
  std::size_t index = indexAt(convertFromWindow(event.location));
  if (dragByWord_) {
    std::size_t start = 0, end = 0;
    wordAt(index, start, end);
    // The double click set the anchor at the word's start. Dragging before it snaps to a word
    // start, otherwise to a word end.
    index = index < anchor_ ? start : end;
  }
  moveCaret(index, true);
}

void EditableText::mouseUp(const Event& event) {
  if (!dragging_) return View::mouseUp(event);
  dragging_ = false;
}

void EditableText::textInput(const Event& event) {
  std::string text = cleaned(validUtf8(event.text));
  const bool hadComposition = !marked_.empty();
  if (hadComposition) {
    marked_.clear();
    compositionChanged();
  }
  if (text.empty()) {
    // An empty commit only ends the composition; the caret is still kept in view.
    if (hadComposition) keepCaretVisible();
    return;
  }
  replaceSelection(std::move(text), true);
}

void EditableText::textEditing(const Event& event) {
  std::string text = validUtf8(event.text);
  // Marked text in a multi-line view keeps its breaks as given; only a field strips them.
  if (!multiline_) text = cleaned(std::move(text));
  marked_ = std::move(text);
  const int length = static_cast<int>(characters(marked_, work_));
  // The input method's cursor is clamped to [0, number of marked characters].
  markedCursor_ = std::clamp(event.editingCursor, 0, length);
  coalesceTyping_ = false;
  compositionChanged();
  keepCaretVisible();
}

void EditableText::keyDown(const Event& event) {
  const unsigned m = event.modifiers;
  const bool shift = m & kModifierShift, ctrl = m & kModifierControl;
  // Key combinations with Alt or Meta are not handled here.
  if ((m & (kModifierAlt | kModifierMeta)) != 0) return View::keyDown(event);
  // While the input method composes, the keys are its own.
  if (!marked_.empty()) return;
  const std::string& key = event.keyName;
  const bool vertical = key == "ArrowUp" || key == "ArrowDown";
  // Any key other than up and down clears the goal, so a run of vertical moves keeps its first
  // column.
  if (!vertical) goalX_ = -1;

  if (key == "ArrowLeft" || key == "ArrowRight") {
    const bool forward = key == "ArrowRight";
    // Without modifiers, left or right collapses a selection to that side.
    if (!shift && !ctrl && anchor_ != caret_) return moveCaret(forward ? selectionEnd() : selectionStart(), false);
    return moveCaret(moved(caret_, forward, ctrl ? Unit::Word : Unit::Character), shift);
  }
  if (vertical) {
    // A field passes vertical arrows on to the View.
    if (!multiline_) return View::keyDown(event);
    const double goal = goalX_;
    const std::size_t to = verticallyMoved(caret_, key == "ArrowDown");
    const double kept = goalX_;
    moveCaret(to, shift);
    goalX_ = goal < 0 ? kept : goal;
    return;
  }
  if (key == "Home" || key == "End") {
    const bool end = key == "End";
    // Ctrl goes to the document's ends; otherwise Home and End go to the ends of the visual line.
    return moveCaret(ctrl ? moved(caret_, end, Unit::Document) : lineEdge(caret_, end), shift);
  }
  if (key == "Backspace") return deleteBy(false, ctrl ? Unit::Word : Unit::Character);
  if (key == "Delete") {
    // Shift+Delete cuts, Ctrl+Insert copies and Shift+Insert pastes.
    if (shift && !ctrl) return cut();
    return deleteBy(true, ctrl ? Unit::Word : Unit::Character);
  }
  if (key == "Insert") {
    if (ctrl && !shift) return copy();
    if (shift && !ctrl) return paste();
    return;
  }
  if (key == "Enter" || key == "NumpadEnter") {
    // A newline is not counted as typing, so it starts a new undo entry.
    if (multiline_) return replaceSelection("\n", false);
    // Return ends the editing of a line: the text stays, selected whole as when the field takes
    // the focus, which it keeps.
    coalesceTyping_ = false;
    anchor_ = 0;
    caret_ = text_.size();
    selectionChanged();
    if (onEndEditing_) {
      auto handler = onEndEditing_;
      handler();
    }
    return;
  }
  if (key == "Tab") {
    // A multi-line view types a tab, which joins typing coalescing. Any other Tab is consumed here
    // without reaching the View.
    if (multiline_ && !ctrl) replaceSelection("\t", true);
    return;
  }
  if (ctrl) {
    if (key == "KeyA") return selectAll();
    if (key == "KeyC") return copy();
    if (key == "KeyX") return cut();
    if (key == "KeyV") return paste();
    if (key == "KeyZ") {
      // Both Ctrl+Shift+Z and Ctrl+Y redo.
      if (shift) redo();
      else undo();
      return;
    }
    if (key == "KeyY") {
      redo();
      return;
    }
  }
  // Keys not handled above go to the View.
  View::keyDown(event);
}

}  // namespace platform::view
