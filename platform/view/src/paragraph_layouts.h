#pragma once
// The shown text of an editable view, laid out as one Pango layout per paragraph, so that an
// edit lays out again only the paragraphs it touched and a position converts within its own
// paragraph, never from the start of the text. Each paragraph keeps how its shown text maps to
// the model: a composition shown in place of the selection, bullets for secure text, and the
// breaks a long unbroken run is given (run_breaks.h). Paragraph starts and tops are summed again
// only from the first paragraph that changed.

#include "platform/view/editable_text.h"
#include "platform/view/text.h"

#include <pango/pango.h>

#include <cstddef>
#include <string>
#include <vector>

namespace platform::view {

struct LayoutShape {
  TextStyle style;
  double width = 1;  // the wrapping width of a multi-line text
  bool secure = false;
  bool operator==(const LayoutShape&) const = default;
};

class ParagraphLayouts {
 public:
  // Reads the model and the composition through these references for as long as it lives.
  // A single line is one paragraph whatever it holds.
  ParagraphLayouts(bool multiline, const std::string& text, const std::string& marked, EditingWork& work);
  ~ParagraphLayouts();
  ParagraphLayouts(const ParagraphLayouts&) = delete;
  ParagraphLayouts& operator=(const ParagraphLayouts&) = delete;

  // The model was set afresh.
  void reset();
  // The model's bytes [at, at + removed) became [at, at + inserted).
  void replaced(std::size_t at, std::size_t removed, std::size_t inserted);
  void setShape(const LayoutShape& shape);
  // The composition (marked text) stands in for the model's [start, end) while it is not empty;
  // call again whenever it or that range changes.
  void setComposition(std::size_t start, std::size_t end);
  void invalidateAll();

  std::size_t count() const { return paragraphs_.size(); }
  // The paragraph showing a model position (during a composition, positions it hides belong to
  // the paragraph showing it).
  std::size_t paragraphOf(std::size_t model) const;
  // The paragraph at a height in text space (clamped to the first and last).
  std::size_t paragraphAtY(double y) const;
  bool hidden(std::size_t p) const { return composing_ && p > compositionFirst_ && p <= compositionLast_; }
  // The model range a paragraph shows, without its closing line break.
  std::size_t begin(std::size_t p) const;
  std::size_t end(std::size_t p) const;
  double top(std::size_t p) const;
  double height(std::size_t p) const;
  double totalHeight() const;
  double widest() const;

  PangoLayout* layout(std::size_t p) const;  // laid out on demand
  // Byte positions in the paragraph's shown text.
  int toDisplay(std::size_t p, std::size_t model) const;
  std::size_t toModel(std::size_t p, int display) const;
  // A position just before an inserted break: it stands where the position after it does.
  bool beforeBreak(std::size_t p, int display) const;
  // Where the composition begins in the paragraph's shown text (it shows in paragraphOf(start)).
  int compositionDisplayStart() const;

 private:
  struct Piece {
    enum Kind : unsigned char { Copy, Bullets, Inserted, Break } kind;
    std::size_t model;     // model start (Inserted, Break: the position they stand at)
    std::size_t modelEnd;  // model end (Inserted, Break: the same position)
    int display;           // shown bytes [display, displayEnd)
    int displayEnd;
  };
  struct Paragraph {
    std::size_t length = 0;  // model bytes, without the closing line break
    mutable PangoLayout* layout = nullptr;
    mutable bool dirty = true;
    mutable double height = 0;
    mutable double width = 0;
    mutable std::vector<Piece> pieces;
  };

  // Paragraphs of the model's [from, to), which begins and ends at paragraph edges.
  void split(std::size_t from, std::size_t to, std::vector<Paragraph>& out) const;
  void invalidate(std::size_t first, std::size_t last);
  void invalidateComposition();
  void ensureStarts() const;
  // The paragraph whose model range holds a position, composition or not.
  std::size_t containing(std::size_t model) const;
  void ensureTops() const;
  void build(std::size_t p) const;
  void appendModel(std::size_t from, std::size_t to, std::string& shown, std::vector<Piece>& pieces) const;
  void appendRun(std::size_t from, std::size_t to, std::string& shown, std::vector<Piece>& pieces) const;
  std::size_t characters(const char* s, std::size_t bytes) const;

  const bool multiline_;
  const std::string& text_;
  const std::string& marked_;
  EditingWork& work_;
  LayoutShape shape_;
  std::vector<Paragraph> paragraphs_;
  mutable std::vector<std::size_t> starts_;
  mutable std::size_t startsValid_ = 0;  // starts_[0, startsValid_) are right
  mutable std::vector<double> tops_;     // one more than paragraphs: the last is the total
  mutable std::size_t topsValid_ = 0;
  bool composing_ = false;
  std::size_t compositionStart_ = 0, compositionEnd_ = 0;
  std::size_t compositionFirst_ = 0, compositionLast_ = 0;
};

}  // namespace platform::view
