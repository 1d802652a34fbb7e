#include "platform/view/editable_text.h"

#include "platform/view/text_clipboard.h"
#include "platform/view/text_field.h"
#include "platform/view/text_view.h"
#include "text_context.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace platform::view {

namespace {

constexpr const char* kBullet = "\u2022";
constexpr std::size_t kBulletBytes = 3;
constexpr double kCaretWidth = 1;
constexpr double kFieldInset = 2;

double fromPango(int units) { return units / double(PANGO_SCALE); }
int toPango(double points) {
  if (!std::isfinite(points)) return 0;
  return static_cast<int>(std::lround(std::clamp(points, -1e6, 1e6) * PANGO_SCALE));
}

std::string validUtf8(std::string utf8) {
  if (g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) return utf8;
  gchar* fixed = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
  std::string result(fixed);
  g_free(fixed);
  return result;
}

std::size_t characters(const std::string& s, std::size_t from, std::size_t to) {
  return static_cast<std::size_t>(g_utf8_strlen(s.data() + from, static_cast<gssize>(to - from)));
}

// Byte offset of the character `chars` characters into s (clamped to its end).
std::size_t byteOfCharacter(const std::string& s, std::size_t chars) {
  const std::size_t total = characters(s, 0, s.size());
  if (chars >= total) return s.size();
  return static_cast<std::size_t>(g_utf8_offset_to_pointer(s.data(), static_cast<glong>(chars)) - s.data());
}

std::string bullets(std::size_t count) {
  std::string out;
  out.reserve(count * kBulletBytes);
  for (std::size_t i = 0; i < count; ++i) out += kBullet;
  return out;
}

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
  clipboardSlot() = clipboard ? std::move(clipboard) : std::make_shared<LocalClipboard>();
}

TextClipboard& textClipboard() { return *clipboardSlot(); }

// ---- Construction and settings ---------------------------------------------------------------

EditableText::EditableText(bool multiline) : multiline_(multiline) {}

EditableText::~EditableText() {
  if (layout_) g_object_unref(layout_);
  if (placeholderLayout_) g_object_unref(placeholderLayout_);
}

TextField::TextField() : EditableText(false) { setInsets(kFieldInset, 0); }

void EditableText::setText(std::string utf8) {
  utf8 = cleaned(validUtf8(std::move(utf8)));
  marked_.clear();
  undo_.clear();
  redo_.clear();
  coalesceTyping_ = false;
  if (utf8 != text_) {
    text_ = std::move(utf8);
    invalidateLayout();
  }
  anchor_ = caret_ = text_.size();
  selectionChanged();
}

void EditableText::setTextStyle(const TextStyle& style) {
  if (style == style_) return;
  style_ = style;
  invalidateLayout();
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
  invalidateLayout();
  keepCaretVisible();
}

void EditableText::setInsets(double horizontal, double vertical) {
  insetX_ = std::isfinite(horizontal) ? std::max(horizontal, 0.0) : 0;
  insetY_ = std::isfinite(vertical) ? std::max(vertical, 0.0) : 0;
  invalidateLayout();
  keepCaretVisible();
}

void EditableText::setContentPadding(EdgeInsets padding) {
  auto clean = [](double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1e6) : 0.0; };
  padding = {clean(padding.top), clean(padding.left), clean(padding.bottom), clean(padding.right)};
  if (padding == padding_) return;
  padding_ = padding;
  invalidateLayout();
  keepCaretVisible();
}

Rect EditableText::textBox() const {
  const Size size = frame().size();
  return {padding_.left, padding_.top, std::max(size.width - padding_.left - padding_.right, 0.0),
          std::max(size.height - padding_.top - padding_.bottom, 0.0)};
}

void EditableText::didResize(Size) {
  if (multiline_) invalidateLayout();
  keepCaretVisible();
}

// ---- What is shown ---------------------------------------------------------------------------

void EditableText::invalidateLayout() {
  layoutDirty_ = true;
  setNeedsDisplay();
}

// The composition stands in for the selection while it lasts.
std::string EditableText::displayText() const {
  if (marked_.empty() && !secure_) return text_;
  const std::size_t start = marked_.empty() ? text_.size() : selectionStart();
  const std::size_t end = marked_.empty() ? text_.size() : selectionEnd();
  if (secure_) {
    return bullets(characters(text_, 0, start) + characters(marked_, 0, marked_.size()) +
                   characters(text_, end, text_.size()));
  }
  return text_.substr(0, start) + marked_ + text_.substr(end);
}

std::size_t EditableText::displayLength(std::size_t from, std::size_t to) const {
  return secure_ ? characters(text_, from, to) * kBulletBytes : to - from;
}

std::size_t EditableText::toDisplay(std::size_t index) const {
  index = std::min(index, text_.size());
  if (marked_.empty()) return displayLength(0, index);
  const std::size_t start = selectionStart(), end = selectionEnd();
  const std::size_t markedLength = secure_ ? characters(marked_, 0, marked_.size()) * kBulletBytes : marked_.size();
  if (index <= start) return displayLength(0, index);
  if (index < end) return displayLength(0, start);
  return displayLength(0, start) + markedLength + displayLength(end, index);
}

std::size_t EditableText::toModel(std::size_t displayIndex) const {
  auto fromDisplay = [this](std::size_t base, std::size_t offset) {
    if (!secure_) return std::min(base + offset, text_.size());
    const std::string tail = text_.substr(base);
    return base + byteOfCharacter(tail, offset / kBulletBytes);
  };
  if (marked_.empty()) return fromDisplay(0, displayIndex);
  const std::size_t start = selectionStart(), end = selectionEnd();
  const std::size_t before = displayLength(0, start);
  const std::size_t markedLength = secure_ ? characters(marked_, 0, marked_.size()) * kBulletBytes : marked_.size();
  if (displayIndex <= before) return fromDisplay(0, displayIndex);
  if (displayIndex < before + markedLength) return start;
  return fromDisplay(end, displayIndex - before - markedLength);
}

PangoLayout* EditableText::layout() const {
  if (!layout_) layout_ = pango_layout_new(sharedTextContext());
  if (!layoutDirty_) return layout_;
  const std::string shown = displayText();
  pango_layout_set_text(layout_, shown.data(), static_cast<int>(shown.size()));
  PangoFontDescription* font = newFontDescription(style_);
  pango_layout_set_font_description(layout_, font);
  pango_font_description_free(font);

  PangoAttrList* attrs = pango_attr_list_new();
  if (multiline_ && style_.lineHeight > 0 && std::isfinite(style_.lineHeight))
    pango_attr_list_insert(attrs, pango_attr_line_height_new_absolute(toPango(style_.lineHeight)));
  if (!marked_.empty()) {
    PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    const std::size_t start = toDisplay(selectionStart());
    const std::size_t length = secure_ ? characters(marked_, 0, marked_.size()) * kBulletBytes : marked_.size();
    underline->start_index = static_cast<guint>(start);
    underline->end_index = static_cast<guint>(start + length);
    pango_attr_list_insert(attrs, underline);
  }
  pango_layout_set_attributes(layout_, attrs);
  pango_attr_list_unref(attrs);

  if (multiline_) {
    const double width = std::max(textBox().width - 2 * insetX_, 1.0);
    pango_layout_set_width(layout_, toPango(width));
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    switch (style_.alignment) {
      case TextAlignment::Center: pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER); break;
      case TextAlignment::Right: pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT); break;
      default: pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT); break;
    }
  } else {
    pango_layout_set_width(layout_, -1);
    pango_layout_set_single_paragraph_mode(layout_, TRUE);
  }
  layoutDirty_ = false;
  return layout_;
}

Size EditableText::contentSize() const {
  PangoRectangle logical;
  pango_layout_get_extents(layout(), nullptr, &logical);
  return {fromPango(logical.width), fromPango(logical.height)};
}

double EditableText::alignmentOffset() const {
  if (multiline_) return 0;
  const double available = textBox().width - 2 * insetX_;
  const double width = contentSize().width;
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
  return {box.x + insetX_ + alignmentOffset() - scrollX_, box.y + std::round((box.height - lineHeight) / 2 * 2) / 2};
}

Rect EditableText::caretRect() const {
  PangoLayout* l = layout();
  std::size_t index = toDisplay(caret_);
  if (!marked_.empty()) {
    const std::string shown = pango_layout_get_text(l);
    const std::size_t start = toDisplay(selectionStart());
    const std::string composed = shown.substr(start);
    index = start + byteOfCharacter(composed, static_cast<std::size_t>(std::max(markedCursor_, 0)));
  }
  PangoRectangle strong;
  pango_layout_get_cursor_pos(l, static_cast<int>(index), &strong, nullptr);
  const Point origin = textOrigin();
  return {origin.x + fromPango(strong.x), origin.y + fromPango(strong.y), kCaretWidth, fromPango(strong.height)};
}

Rect EditableText::textInputRect() const {
  const Rect caret = caretRect();
  const Point topLeft = convertToWindow(caret.origin());
  return {topLeft.x, topLeft.y, caret.width, caret.height};
}

void EditableText::keepCaretVisible() {
  const Size content = contentSize();
  const Rect caret = caretRect();
  const Rect box = textBox();
  if (multiline_) {
    const double visible = box.height - 2 * insetY_;
    const double top = caret.y + scrollY_ - insetY_ - box.y;  // caret in text space
    double scroll = scrollY_;
    if (content.height <= visible) {
      scroll = 0;
    } else {
      if (top < scroll) scroll = top;
      if (top + caret.height > scroll + visible) scroll = top + caret.height - visible;
      scroll = std::clamp(scroll, 0.0, content.height - visible);
    }
    if (scroll != scrollY_) {
      scrollY_ = scroll;
      setNeedsDisplay();
    }
    return;
  }
  const double visible = box.width - 2 * insetX_;
  const double x = caret.x + scrollX_ - insetX_ - box.x - alignmentOffset();  // caret in text space
  double scroll = scrollX_;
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
  const double most = std::max(0.0, contentSize().height - visible);
  const double scroll = std::clamp(scrollY_ + delta, 0.0, most);
  if (scroll == scrollY_) return;
  scrollY_ = scroll;
  setNeedsDisplay();
}

void TextView::wheel(const Event& event) {
  const double before = scrollY();
  scrollYBy(event.wheelDeltaY);
  if (scrollY() == before) View::wheel(event);  // nothing to scroll: the container may
}

void EditableText::drawSelection(cairo_t* cr, Point origin) const {
  PangoLayout* l = layout();
  const int start = static_cast<int>(toDisplay(selectionStart()));
  const int end = static_cast<int>(toDisplay(selectionEnd()));
  cairo_set_source_rgba(cr, selectionColor_.red, selectionColor_.green, selectionColor_.blue, selectionColor_.alpha);
  PangoLayoutIter* iter = pango_layout_get_iter(l);
  do {
    PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
    const int lineStart = line->start_index;
    const int lineEnd = line->start_index + line->length;
    if (end < lineStart || start > lineEnd) continue;
    int top, bottom;
    pango_layout_iter_get_line_yrange(iter, &top, &bottom);
    PangoRectangle lineRect;
    pango_layout_iter_get_line_extents(iter, nullptr, &lineRect);
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(line, std::max(start, lineStart), std::min(end, lineEnd), &ranges, &count);
    for (int i = 0; i < count; ++i) {
      double x0 = fromPango(ranges[2 * i]), x1 = fromPango(ranges[2 * i + 1]);
      // A selection running on past the line's end shows a sliver for the line break.
      if (end > lineEnd && i == count - 1) x1 += 4;
      cairo_rectangle(cr, origin.x + x0, origin.y + fromPango(top), std::max(x1 - x0, 0.0), fromPango(bottom - top));
    }
    g_free(ranges);
  } while (pango_layout_iter_next_line(iter));
  pango_layout_iter_free(iter);
  cairo_fill(cr);
}

void EditableText::drawPlaceholder(cairo_t* cr, Point origin) const {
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
  pango_layout_set_width(placeholderLayout_, multiline_ ? toPango(std::max(box.width - 2 * insetX_, 1.0)) : -1);
  cairo_set_source_rgba(cr, placeholderColor_.red, placeholderColor_.green, placeholderColor_.blue,
                        placeholderColor_.alpha);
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
    if (!placeholder_.empty() && !(multiline_ && focused_)) drawPlaceholder(cr, origin);
  } else {
    if (focused_ && marked_.empty() && anchor_ != caret_) drawSelection(cr, origin);
    cairo_set_source_rgba(cr, style_.color.red, style_.color.green, style_.color.blue, style_.color.alpha);
    cairo_move_to(cr, origin.x, origin.y);
    pango_cairo_show_layout(cr, layout());
  }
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
  PangoLayout* l = layout();
  const Point origin = textOrigin();
  int index = 0, trailing = 0;
  pango_layout_xy_to_index(l, toPango(local.x - origin.x), toPango(local.y - origin.y), &index, &trailing);
  const char* shown = pango_layout_get_text(l);
  const char* at = g_utf8_offset_to_pointer(shown + index, trailing);
  return toModel(static_cast<std::size_t>(at - shown));
}

// Cursor and word boundaries come from Pango's analysis of what is shown (bullets have no
// words, so a secure field moves to its ends by word).
std::size_t EditableText::moved(std::size_t from, bool forward, Unit unit) const {
  if (unit == Unit::Document) return forward ? text_.size() : 0;
  PangoLayout* l = layout();
  const char* shown = pango_layout_get_text(l);
  int count = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(l, &count);
  const long chars = count - 1;
  long c = g_utf8_pointer_to_offset(shown, shown + toDisplay(from));
  auto boundary = [&](long i) {
    if (unit == Unit::Character) return bool(attrs[i].is_cursor_position);
    return bool(forward ? attrs[i].is_word_end : attrs[i].is_word_start);
  };
  if (forward) {
    do ++c;
    while (c < chars && !boundary(c));
    c = std::min(c, chars);
  } else {
    do --c;
    while (c > 0 && !boundary(c));
    c = std::max(c, 0L);
  }
  return toModel(static_cast<std::size_t>(g_utf8_offset_to_pointer(shown, c) - shown));
}

void EditableText::wordAt(std::size_t index, std::size_t& start, std::size_t& end) const {
  PangoLayout* l = layout();
  const char* shown = pango_layout_get_text(l);
  int count = 0;
  const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(l, &count);
  const long chars = count - 1;
  long c = g_utf8_pointer_to_offset(shown, shown + toDisplay(index));
  if (c == chars && c > 0) --c;  // past the end: the last character's word
  // The nearest word boundary at or before c says whether c is inside a word or in a gap.
  long s = c;
  while (s > 0 && !attrs[s].is_word_start && !attrs[s].is_word_end) --s;
  long e = c;
  if (attrs[s].is_word_start && c < chars) {
    e = s + 1;
    while (e < chars && !attrs[e].is_word_end) ++e;
  } else {
    // A gap: from the previous word's end to the next word's start.
    while (s > 0 && !attrs[s].is_word_end) --s;
    while (e < chars && !attrs[e].is_word_start) ++e;
    if (e == c && e < chars) ++e;
  }
  start = toModel(static_cast<std::size_t>(g_utf8_offset_to_pointer(shown, s) - shown));
  end = toModel(static_cast<std::size_t>(g_utf8_offset_to_pointer(shown, e) - shown));
}

void EditableText::paragraphAt(std::size_t index, std::size_t& start, std::size_t& end) const {
  if (!multiline_) {
    start = 0;
    end = text_.size();
    return;
  }
  const std::size_t before = index == 0 ? std::string::npos : text_.rfind('\n', index - 1);
  start = before == std::string::npos ? 0 : before + 1;
  const std::size_t after = text_.find('\n', index);
  end = after == std::string::npos ? text_.size() : after;
}

std::size_t EditableText::lineEdge(std::size_t from, bool end) const {
  if (!multiline_) return end ? text_.size() : 0;
  PangoLayout* l = layout();
  int line = 0, x = 0;
  pango_layout_index_to_line_x(l, static_cast<int>(toDisplay(from)), FALSE, &line, &x);
  PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(l, line);
  if (!layoutLine) return from;
  if (!end) return toModel(static_cast<std::size_t>(layoutLine->start_index));
  std::size_t edge = static_cast<std::size_t>(layoutLine->start_index + layoutLine->length);
  const std::string shown = pango_layout_get_text(l);
  // A wrapped line ends before the space it wrapped at, so the caret stays on the line.
  if (line + 1 < pango_layout_get_line_count(l) && edge > static_cast<std::size_t>(layoutLine->start_index) &&
      edge < shown.size() && shown[edge] != '\n') {
    edge = static_cast<std::size_t>(g_utf8_find_prev_char(shown.data(), shown.data() + edge) - shown.data());
  }
  return toModel(edge);
}

std::size_t EditableText::verticallyMoved(std::size_t from, bool down) {
  PangoLayout* l = layout();
  int line = 0, x = 0;
  pango_layout_index_to_line_x(l, static_cast<int>(toDisplay(from)), FALSE, &line, &x);
  if (goalX_ < 0) goalX_ = x;
  const int target = line + (down ? 1 : -1);
  if (target < 0) return 0;
  if (target >= pango_layout_get_line_count(l)) return text_.size();
  PangoLayoutLine* layoutLine = pango_layout_get_line_readonly(l, target);
  int index = 0, trailing = 0;
  pango_layout_line_x_to_index(layoutLine, static_cast<int>(goalX_), &index, &trailing);
  const char* shown = pango_layout_get_text(l);
  const char* at = g_utf8_offset_to_pointer(shown + index, trailing);
  std::size_t result = static_cast<std::size_t>(at - shown);
  // Past the end of a wrapped line: stay before the space it wrapped at.
  const std::size_t lineEnd = static_cast<std::size_t>(layoutLine->start_index + layoutLine->length);
  if (trailing && result >= lineEnd && target + 1 < pango_layout_get_line_count(l) && shown[lineEnd] != '\n')
    result = static_cast<std::size_t>(g_utf8_find_prev_char(shown, shown + lineEnd) - shown);
  return toModel(result);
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
  if (!marked_.empty()) invalidateLayout();
  keepCaretVisible();
  setNeedsDisplay();
}

void EditableText::moveCaret(std::size_t to, bool extend) {
  caret_ = to;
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
      if (utf8[i] == '\r') {
        out += '\n';
        if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      } else {
        out += utf8[i];
      }
    }
    return out;
  }
  utf8.erase(std::remove_if(utf8.begin(), utf8.end(), [](char c) { return c == '\n' || c == '\r'; }), utf8.end());
  return utf8;
}

void EditableText::applyEdit(std::size_t at, std::size_t removedLength, const std::string& inserted) {
  text_.replace(at, removedLength, inserted);
  invalidateLayout();
}

void EditableText::replaceRange(std::size_t start, std::size_t end, std::string inserted, bool typing) {
  if (start == end && inserted.empty()) return;
  redo_.clear();
  const bool joins = typing && coalesceTyping_ && start == end && !undo_.empty() && undo_.back().typing &&
                     undo_.back().at + undo_.back().inserted.size() == start;
  if (joins) {
    undo_.back().inserted += inserted;
  } else {
    undo_.push_back({start, text_.substr(start, end - start), inserted, anchor_, caret_, typing});
  }
  applyEdit(start, end - start, inserted);
  anchor_ = caret_ = start + inserted.size();
  coalesceTyping_ = typing;
  goalX_ = -1;
  keepCaretVisible();
  notifyChange();
}

void EditableText::replaceSelection(std::string inserted, bool typing) {
  replaceRange(selectionStart(), selectionEnd(), std::move(inserted), typing);
}

void EditableText::deleteBy(bool forward, Unit unit) {
  if (anchor_ != caret_) {
    replaceSelection("", false);
    return;
  }
  const std::size_t other = moved(caret_, forward, unit);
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
  if (secure_ || anchor_ == caret_) return;
  textClipboard().write(selectedText());
  replaceSelection("", false);
}

void EditableText::paste() {
  std::optional<std::string> pasted = textClipboard().read();
  if (!pasted) return;
  std::string text = cleaned(validUtf8(std::move(*pasted)));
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
    auto handler = onFocus_;
    handler(true);
  }
}

void EditableText::didLoseKeyFocus() {
  focused_ = false;
  dragging_ = false;
  if (!marked_.empty()) {
    marked_.clear();  // an unfinished composition is dropped
    invalidateLayout();
  }
  setNeedsDisplay();
  if (onFocus_) {
    auto handler = onFocus_;
    handler(false);
  }
}

void EditableText::mouseDown(const Event& event) {
  if (event.button != MouseButton::Left) return View::mouseDown(event);
  if (!marked_.empty()) {
    marked_.clear();
    invalidateLayout();
  }
  const Point local = convertFromWindow(event.location);
  const std::size_t index = indexAt(local);
  dragging_ = true;
  dragByWord_ = false;
  goalX_ = -1;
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
    invalidateLayout();
  }
  if (text.empty()) {
    if (hadComposition) keepCaretVisible();
    return;
  }
  replaceSelection(std::move(text), true);
}

void EditableText::textEditing(const Event& event) {
  std::string text = validUtf8(event.text);
  if (!multiline_) text = cleaned(std::move(text));
  marked_ = std::move(text);
  const int length = static_cast<int>(characters(marked_, 0, marked_.size()));
  markedCursor_ = std::clamp(event.editingCursor, 0, length);
  coalesceTyping_ = false;
  invalidateLayout();
  keepCaretVisible();
}

void EditableText::keyDown(const Event& event) {
  const unsigned m = event.modifiers;
  const bool shift = m & kModifierShift, ctrl = m & kModifierControl;
  if ((m & (kModifierAlt | kModifierMeta)) != 0) return View::keyDown(event);
  // While the input method composes, the keys are its own.
  if (!marked_.empty()) return;
  const std::string& key = event.keyName;
  const bool vertical = key == "ArrowUp" || key == "ArrowDown";
  if (!vertical) goalX_ = -1;

  if (key == "ArrowLeft" || key == "ArrowRight") {
    const bool forward = key == "ArrowRight";
    if (!shift && !ctrl && anchor_ != caret_) return moveCaret(forward ? selectionEnd() : selectionStart(), false);
    return moveCaret(moved(caret_, forward, ctrl ? Unit::Word : Unit::Character), shift);
  }
  if (vertical) {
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
    return moveCaret(ctrl ? moved(caret_, end, Unit::Document) : lineEdge(caret_, end), shift);
  }
  if (key == "Backspace") return deleteBy(false, ctrl ? Unit::Word : Unit::Character);
  if (key == "Delete") {
    if (shift && !ctrl) return cut();
    return deleteBy(true, ctrl ? Unit::Word : Unit::Character);
  }
  if (key == "Insert") {
    if (ctrl && !shift) return copy();
    if (shift && !ctrl) return paste();
    return;
  }
  if (key == "Enter" || key == "NumpadEnter") {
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
    if (multiline_ && !ctrl) replaceSelection("\t", true);
    return;
  }
  if (ctrl) {
    if (key == "KeyA") return selectAll();
    if (key == "KeyC") return copy();
    if (key == "KeyX") return cut();
    if (key == "KeyV") return paste();
    if (key == "KeyZ") {
      if (shift) redo();
      else undo();
      return;
    }
    if (key == "KeyY") {
      redo();
      return;
    }
  }
  View::keyDown(event);
}

}  // namespace platform::view
