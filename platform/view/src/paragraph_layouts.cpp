/*
 * Keeps the model text cut into paragraphs at line breaks. Each paragraph has a Pango layout built
 * only when needed and a list of pieces that maps its model bytes to the bytes it shows. Edits
 * arrive through replaced, which splits again only the paragraphs the edit touched and lowers
 * startsValid_ and topsValid_. The prefix sums in starts_ and tops_ are then summed again from
 * there on the next query. Queries are const, yet they build dirty paragraphs and extend those
 * sums through mutable members, so any query may lay text out. An edit ends a composition, so
 * setComposition must be called again after replaced while marked text remains.
 */
#include "paragraph_layouts.h"

#include "run_breaks.h"
#include "text_context.h"

#include <glib-object.h>

#include <algorithm>
#include <cmath>

namespace platform::view {

namespace {

constexpr const char* kBullet = "\u2022";
// One bullet per hidden character; U+2022 takes three bytes in UTF-8, which toDisplay and toModel
// rely on to convert between shown and model offsets.
constexpr int kBulletBytes = 3;

// Pango measures in PANGO_SCALE units per point.
double fromPango(int units) { return units / double(PANGO_SCALE); }
int toPango(double points) {
  // Non-finite input becomes 0, and the clamp to a million points keeps the scaled value (about
  // 1.02e9 with a scale of 1024) inside int range.
  if (!std::isfinite(points)) return 0;
  return static_cast<int>(std::lround(std::clamp(points, -1e6, 1e6) * PANGO_SCALE));
}

}  // namespace

ParagraphLayouts::ParagraphLayouts(bool multiline, const std::string& text, const std::string& marked,
                                   EditingWork& work)
    : multiline_(multiline), text_(text), marked_(marked), work_(work) {
  // Splits the model at once, so paragraphs_ holds at least one paragraph from here on.
  reset();
}

ParagraphLayouts::~ParagraphLayouts() {
  // Each paragraph holds its own reference to the layout build created for it.
  for (Paragraph& p : paragraphs_)
    if (p.layout) g_object_unref(p.layout);
}

std::size_t ParagraphLayouts::characters(const char* s, std::size_t bytes) const {
  // Every byte scanned is added to the work statistics; g_utf8_strlen then counts UTF-8 characters
  // within exactly that many bytes.
  work_.bytesCounted += bytes;
  return static_cast<std::size_t>(g_utf8_strlen(s, static_cast<gssize>(bytes)));
}

// ---- Keeping up with the model ------------------------------------------------------------------

void ParagraphLayouts::split(std::size_t from, std::size_t to, std::vector<Paragraph>& out) const {
  // Cuts at each line break in [from, to) and leaves the break byte out of both neighbours. The
  // piece after the last break always ends at to, so each call pushes at least one paragraph. A
  // trailing line break adds an empty paragraph of length 0, and a single-line text is never cut,
  // whatever line breaks it holds.
  while (true) {
    const std::size_t brk = multiline_ ? text_.find('\n', from) : std::string::npos;
    Paragraph p;
    if (brk == std::string::npos || brk >= to) {
      p.length = to - from;
      out.push_back(std::move(p));
      return;
    }
    p.length = brk - from;
    out.push_back(std::move(p));
    from = brk + 1;
  }
}

void ParagraphLayouts::reset() {
  // Layouts are released before the paragraphs owning them are dropped.
  for (Paragraph& p : paragraphs_)
    if (p.layout) g_object_unref(p.layout);
  paragraphs_.clear();
  split(0, text_.size(), paragraphs_);
  // Zero marks every start and top as needing a new sum.
  startsValid_ = topsValid_ = 0;
  // A fresh model drops any composition; marked text shows again only after setComposition.
  composing_ = false;
}

void ParagraphLayouts::replaced(std::size_t at, std::size_t removed, std::size_t inserted) {
  // An edit ends the composition. Its paragraphs are marked dirty so the hidden ones lay out
  // again, and the caller must set the composition anew.
  if (composing_) {
    invalidateComposition();
    composing_ = false;
  }
  // Both ends are looked up in the structure from before the edit, which starts_ and paragraphs_
  // still describe; containing also brings starts_ up to date.
  const std::size_t first = containing(at), last = containing(at + removed);
  const std::size_t from = starts_[first];
  // The end of the last touched paragraph shifts by the net change. Example: in a text of two
  // paragraphs of length 2, inserting a line break at 1 gives first = last = 0, from 0 and to 0 +
  // 2 + 1 - 0 = 3. split then finds the new break at 1 and yields lengths 1 and 1.
  const std::size_t to = starts_[last] + paragraphs_[last].length + inserted - removed;
  std::vector<Paragraph> fresh;
  split(from, to, fresh);
  // Old layouts are released here because the moves below overwrite these slots without
  // unreferencing; fresh paragraphs start dirty with no layout.
  for (std::size_t i = first; i <= last; ++i)
    if (paragraphs_[i].layout) g_object_unref(paragraphs_[i].layout);
  // Fresh paragraphs take the slots of the old ones; the rest are inserted or erased.
  const auto slots = static_cast<std::ptrdiff_t>(last - first + 1);
  const auto count = static_cast<std::ptrdiff_t>(fresh.size());
  const auto kept = std::min(count, slots);
  const auto at0 = paragraphs_.begin() + static_cast<std::ptrdiff_t>(first);
  // Fresh paragraphs overwrite the first old slots. Then either the extra fresh ones are inserted
  // after them or the leftover old slots are erased, so the old range ends up replaced by exactly
  // the fresh count.
  std::move(fresh.begin(), fresh.begin() + kept, at0);
  if (count > kept) {
    paragraphs_.insert(at0 + kept, std::make_move_iterator(fresh.begin() + kept), std::make_move_iterator(fresh.end()));
  } else if (slots > kept) {
    paragraphs_.erase(at0 + kept, at0 + slots);
  }
  // The first touched paragraph starts where it did, so starts_ up to its index stay right. Its
  // height may change, so tops_ stay right only up to tops_[first].
  startsValid_ = std::min(startsValid_, first + 1);
  topsValid_ = std::min(topsValid_, first);
}

void ParagraphLayouts::setShape(const LayoutShape& shape) {
  // An equal shape keeps every layout as it is.
  if (shape == shape_) return;
  shape_ = shape;
  invalidateAll();
}

void ParagraphLayouts::invalidate(std::size_t first, std::size_t last) {
  // paragraphs_ always holds at least one paragraph, so size() - 1 does not wrap.
  last = std::min(last, paragraphs_.size() - 1);
  for (std::size_t i = first; i <= last; ++i) paragraphs_[i].dirty = true;
  // Tops from first on depend on heights that may change; starts do not, as the model is
  // unchanged.
  topsValid_ = std::min(topsValid_, first);
}

void ParagraphLayouts::invalidateAll() { invalidate(0, paragraphs_.size() - 1); }

void ParagraphLayouts::invalidateComposition() { invalidate(compositionFirst_, compositionLast_); }

void ParagraphLayouts::setComposition(std::size_t start, std::size_t end) {
  // The old range is dirtied first so the paragraphs it hid or joined lay out again on their own.
  if (composing_) invalidateComposition();
  // An empty marked text means no composition, and the model shows as it is.
  composing_ = !marked_.empty();
  if (!composing_) return;
  compositionStart_ = start;
  compositionEnd_ = end;
  // The composition shows in the paragraph holding start; the paragraphs after it, up to the one
  // holding end, are hidden and take no height.
  compositionFirst_ = containing(start);
  compositionLast_ = containing(end);
  invalidateComposition();
}

// ---- Sums ---------------------------------------------------------------------------------------

void ParagraphLayouts::ensureStarts() const {
  const std::size_t n = paragraphs_.size();
  // Nothing to do when every start is summed and the vector matches the paragraph count.
  if (startsValid_ >= n && starts_.size() == n) return;
  starts_.resize(n);
  starts_[0] = 0;
  // Each start is the previous start plus its length plus one for the line break between them;
  // lengths 2, 0, 5 give starts 0, 3, 4. Summing resumes at startsValid_, never below 1, since
  // starts_[0] is always 0.
  for (std::size_t i = std::max<std::size_t>(startsValid_, 1); i < n; ++i)
    starts_[i] = starts_[i - 1] + paragraphs_[i - 1].length + 1;
  startsValid_ = n;
}

void ParagraphLayouts::ensureTops() const {
  const std::size_t n = paragraphs_.size();
  if (topsValid_ >= n && tops_.size() == n + 1) return;
  tops_.resize(n + 1);
  tops_[0] = 0;
  // tops_[topsValid_] is already right, so summing goes on from there. height lays out any dirty
  // paragraph it meets and gives 0 for a hidden one.
  for (std::size_t i = topsValid_; i < n; ++i) tops_[i + 1] = tops_[i] + height(i);
  topsValid_ = n;
}

std::size_t ParagraphLayouts::begin(std::size_t p) const {
  ensureStarts();
  return starts_[p];
}

std::size_t ParagraphLayouts::end(std::size_t p) const {
  // While composing, the paragraph showing the composition runs on to the end of the last
  // paragraph the composition spans.
  if (composing_ && p == compositionFirst_) p = compositionLast_;
  return begin(p) + paragraphs_[p].length;
}

std::size_t ParagraphLayouts::containing(std::size_t model) const {
  ensureStarts();
  // upper_bound finds the first start after the position, and the paragraph before it holds the
  // position. With starts 0, 3, 6, position 3 gives 1, and position 2, the line break closing
  // paragraph 0, gives 0.
  const auto it = std::upper_bound(starts_.begin(), starts_.end(), model);
  return static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - starts_.begin() - 1, 0));
}

std::size_t ParagraphLayouts::paragraphOf(std::size_t model) const {
  const std::size_t p = containing(model);
  // A hidden paragraph's positions belong to the paragraph showing the composition.
  return hidden(p) ? compositionFirst_ : p;
}

std::size_t ParagraphLayouts::paragraphAtY(double y) const {
  ensureTops();
  const std::size_t n = paragraphs_.size();
  // Only the n paragraph tops are searched, leaving out the total. A y past the end lands on the
  // last paragraph, and one above 0 lands on the first.
  const auto it = std::upper_bound(tops_.begin(), tops_.begin() + static_cast<std::ptrdiff_t>(n), y);
  auto p = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - tops_.begin() - 1, 0));
  while (p > 0 && hidden(p)) --p;
  return p;
}

double ParagraphLayouts::top(std::size_t p) const {
  ensureTops();
  return tops_[p];
}

double ParagraphLayouts::height(std::size_t p) const {
  if (hidden(p)) return 0;
  if (paragraphs_[p].dirty) build(p);
  return paragraphs_[p].height;
}

double ParagraphLayouts::totalHeight() const {
  ensureTops();
  // The last entry of tops_ is the sum of every height.
  return tops_[paragraphs_.size()];
}

double ParagraphLayouts::widest() const {
  double width = 0;
  for (std::size_t p = 0; p < paragraphs_.size(); ++p) {
    if (hidden(p)) continue;
    // Every visible dirty paragraph is laid out to be measured.
    if (paragraphs_[p].dirty) build(p);
    width = std::max(width, paragraphs_[p].width);
  }
  return width;
}

// ---- Layouts ------------------------------------------------------------------------------------

PangoLayout* ParagraphLayouts::layout(std::size_t p) const {
  if (paragraphs_[p].dirty) build(p);
  return paragraphs_[p].layout;
}

void ParagraphLayouts::appendRun(std::size_t from, std::size_t to, std::string& shown,
                                 std::vector<Piece>& pieces) const {
  // Appends model bytes [a, b) unchanged and records a Copy piece whose model and shown ranges
  // have the same length.
  auto copy = [&](std::size_t a, std::size_t b) {
    const int d = static_cast<int>(shown.size());
    shown.append(text_, a, b - a);
    pieces.push_back({Piece::Copy, a, b, d, static_cast<int>(shown.size())});
  };
  work_.bytesCounted += to - from;
  std::size_t copied = from;
  // runBreaks gives offsets relative to from. Each one ends the current Copy piece and adds a soft
  // hyphen covering kRunBreakBytes shown bytes and no model bytes. Example: one break at offset 8
  // of [100, 180) gives Copy [100, 108), Break at 108 and Copy [108, 180).
  for (const std::size_t at : runBreaks(std::string_view(text_).substr(from, to - from))) {
    copy(copied, from + at);
    copied = from + at;
    const int d = static_cast<int>(shown.size());
    shown += kRunBreak;
    pieces.push_back({Piece::Break, copied, copied, d, d + kRunBreakBytes});
  }
  // The rest after the last break, or the whole range when there was none.
  copy(copied, to);
}

void ParagraphLayouts::appendModel(std::size_t from, std::size_t to, std::string& shown,
                                   std::vector<Piece>& pieces) const {
  const int d = static_cast<int>(shown.size());
  // Secure text shows one bullet per character, so a single Bullets piece spans the model range
  // and three shown bytes per character.
  if (shape_.secure) {
    const std::size_t chars = characters(text_.data() + from, to - from);
    for (std::size_t i = 0; i < chars; ++i) shown += kBullet;
    pieces.push_back({Piece::Bullets, from, to, d, static_cast<int>(shown.size())});
  } else if (multiline_) {
    appendRun(from, to, shown, pieces);
  } else {
    // A single line gets no run breaks, since its layout does not wrap.
    shown.append(text_, from, to - from);
    pieces.push_back({Piece::Copy, from, to, d, static_cast<int>(shown.size())});
  }
}

void ParagraphLayouts::build(std::size_t p) const {
  const Paragraph& para = paragraphs_[p];
  // pieces is mutable; building refills the list that toDisplay, toModel and beforeBreak search,
  // in increasing model and shown order.
  std::vector<Piece>& pieces = para.pieces;
  pieces.clear();
  std::string shown;
  const std::size_t from = begin(p);
  int markStart = -1, markEnd = -1;
  // The composition's paragraph shows its own text up to the composition start, then the marked
  // text in place of the model's [start, end). After that comes the model from end to the end of
  // the last spanned paragraph, which end(p) gives.
  if (composing_ && p == compositionFirst_) {
    appendModel(from, compositionStart_, shown, pieces);
    markStart = static_cast<int>(shown.size());
    if (shape_.secure) {
      const std::size_t chars = characters(marked_.data(), marked_.size());
      for (std::size_t i = 0; i < chars; ++i) shown += kBullet;
    } else {
      shown += marked_;
    }
    markEnd = static_cast<int>(shown.size());
    // Inserted covers the marked bytes but no model bytes; it stands at the composition start.
    pieces.push_back({Piece::Inserted, compositionStart_, compositionStart_, markStart, markEnd});
    appendModel(compositionEnd_, end(p), shown, pieces);
  } else {
    appendModel(from, from + para.length, shown, pieces);
  }

  // The layout is created once per paragraph and reused; later builds reset its text and
  // attributes.
  if (!para.layout) para.layout = pango_layout_new(sharedTextContext());
  PangoLayout* layout = para.layout;
  pango_layout_set_text(layout, shown.data(), static_cast<int>(shown.size()));
  ++work_.layouts;
  work_.bytesLaidOut += shown.size();
  PangoFontDescription* font = newFontDescription(shape_.style);
  pango_layout_set_font_description(layout, font);
  // The layout keeps its own copy of the font description, so this one is freed.
  pango_font_description_free(font);

  PangoAttrList* attrs = pango_attr_list_new();
  const TextStyle& style = shape_.style;
  // Only a positive, finite line height adds an absolute line-height attribute.
  if (multiline_ && style.lineHeight > 0 && std::isfinite(style.lineHeight))
    pango_attr_list_insert(attrs, pango_attr_line_height_new_absolute(toPango(style.lineHeight)));
  // Underlines the marked text by its shown byte range.
  if (markStart >= 0) {
    PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    underline->start_index = static_cast<guint>(markStart);
    underline->end_index = static_cast<guint>(markEnd);
    pango_attr_list_insert(attrs, underline);
  }
  // The breaks it was given show no hyphen where a line ends at them.
  if (std::any_of(pieces.begin(), pieces.end(), [](const Piece& piece) { return piece.kind == Piece::Break; }))
    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(layout, attrs);
  // The layout takes its own reference to the list, so this one is dropped.
  pango_attr_list_unref(attrs);

  if (multiline_) {
    pango_layout_set_width(layout, toPango(shape_.width));
    // Wraps at word edges and between characters where a word alone is too wide; the soft hyphens
    // from appendRun give long runs places to break.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    switch (style.alignment) {
      case TextAlignment::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
      case TextAlignment::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
      default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }
  } else {
    // A single line never wraps, and single-paragraph mode keeps any line break in it from
    // starting a new line.
    pango_layout_set_width(layout, -1);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
  }
  PangoRectangle logical;
  // Logical extents give the size in Pango units, converted to points; the paragraph then stays
  // clean until invalidated.
  pango_layout_get_extents(layout, nullptr, &logical);
  para.width = fromPango(logical.width);
  para.height = fromPango(logical.height);
  para.dirty = false;
}

// ---- Positions ----------------------------------------------------------------------------------

int ParagraphLayouts::toDisplay(std::size_t p, std::size_t model) const {
  if (paragraphs_[p].dirty) build(p);
  const std::vector<Piece>& pieces = paragraphs_[p].pieces;
  // pieces are sorted by model end, and lower_bound finds the first piece ending at or after the
  // position. A position past every piece maps to the end of the shown text.
  const auto it = std::lower_bound(pieces.begin(), pieces.end(), model,
                                   [](const Piece& piece, std::size_t m) { return piece.modelEnd < m; });
  if (it == pieces.end()) return pieces.back().displayEnd;
  // Inside what the composition hides: where the composition begins.
  if (it->model > model) return it == pieces.begin() ? it->display : std::prev(it)->display;
  switch (it->kind) {
    case Piece::Copy: {
      // A position with a break after it shows after the break, where a wrapped line begins.
      const auto next = std::next(it);
      if (model == it->modelEnd && next != pieces.end() && next->kind == Piece::Break) return next->displayEnd;
      // Plain text maps byte for byte within the piece.
      return it->display + static_cast<int>(model - it->model);
    }
    case Piece::Bullets:
      // Three shown bytes per model character before the position. Example: with two-byte
      // characters, model offset 4 into the piece is 2 characters, so shown byte display + 6.
      return it->display + kBulletBytes * static_cast<int>(characters(text_.data() + it->model, model - it->model));
    // Marked text hides no model bytes, so a position there sits at the marked text's start.
    case Piece::Inserted: return it->display;
    case Piece::Break: return it->displayEnd;
  }
  return it->display;
}

std::size_t ParagraphLayouts::toModel(std::size_t p, int display) const {
  if (paragraphs_[p].dirty) build(p);
  const std::vector<Piece>& pieces = paragraphs_[p].pieces;
  // upper_bound finds the first piece whose shown range ends after the position, so a position at
  // a piece's end belongs to the next piece.
  const auto it = std::upper_bound(pieces.begin(), pieces.end(), display,
                                   [](int d, const Piece& piece) { return d < piece.displayEnd; });
  if (it == pieces.end()) return pieces.back().modelEnd;
  const int offset = std::max(display - it->display, 0);
  switch (it->kind) {
    // Clamped so a shown position never maps past the piece's model end.
    case Piece::Copy: return std::min(it->model + static_cast<std::size_t>(offset), it->modelEnd);
    case Piece::Bullets: {
      const char* start = text_.data() + it->model;
      const std::size_t span = it->modelEnd - it->model;
      // A shown offset inside a bullet rounds down to that bullet's character: offset 7 gives
      // character 2. g_utf8_offset_to_pointer then turns those characters into the model bytes
      // they span.
      const auto chars = static_cast<std::size_t>(offset / kBulletBytes);
      // At or past the last bullet, the piece's model end is returned.
      if (chars >= characters(start, span)) return it->modelEnd;
      work_.bytesCounted += span;
      return it->model + static_cast<std::size_t>(g_utf8_offset_to_pointer(start, static_cast<glong>(chars)) - start);
    }
    case Piece::Inserted:
    // Marked text and soft hyphens have no model bytes of their own, so they map to where their
    // piece stands.
    case Piece::Break: return it->model;
  }
  return it->model;
}

bool ParagraphLayouts::beforeBreak(std::size_t p, int display) const {
  if (paragraphs_[p].dirty) build(p);
  const std::vector<Piece>& pieces = paragraphs_[p].pieces;
  // Pieces are also sorted by shown start, and several may start at the same byte when some are
  // empty, so each one starting there is checked.
  auto it = std::lower_bound(pieces.begin(), pieces.end(), display,
                             [](const Piece& piece, int d) { return piece.display < d; });
  for (; it != pieces.end() && it->display == display; ++it)
    if (it->kind == Piece::Break && it->displayEnd > it->display) return true;
  return false;
}

int ParagraphLayouts::compositionDisplayStart() const {
  if (!composing_) return 0;
  if (paragraphs_[compositionFirst_].dirty) build(compositionFirst_);
  // Returns the shown start of the Inserted piece that build placed in the composition's
  // paragraph.
  for (const Piece& piece : paragraphs_[compositionFirst_].pieces)
    if (piece.kind == Piece::Inserted) return piece.display;
  return 0;
}

}  // namespace platform::view
