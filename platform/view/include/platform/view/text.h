#pragma once
// Text laid out, measured and drawn with Pango: font, colour, alignment, line breaking, line
// limits and ellipsis.

#include "platform/view/color.h"
#include "platform/view/geometry.h"

#include <memory>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace platform::view {

enum class TextAlignment { Left, Center, Right, Justified };

enum class LineBreak {
  WordWrap,      // wrap at word boundaries (characters when a word is too long)
  CharWrap,      // wrap at any character
  Clip,          // no wrapping; what does not fit is cut off
  TruncateHead,  // the last visible line ends in an ellipsis at its start
  TruncateMiddle,
  TruncateTail,
};

struct TextStyle {
  std::string family;   // empty: the default interface font
  double size = 14;     // points
  int weight = 400;     // CSS weights, 100 to 900
  bool italic = false;
  Color color = Color::black();
  TextAlignment alignment = TextAlignment::Left;
  LineBreak lineBreak = LineBreak::WordWrap;
  int maxLines = 0;         // 0: unlimited
  double letterSpacing = 0;  // extra points between characters
  double lineHeight = 0;     // fixed line height in points; 0: the font's own
  bool underline = false;
  bool strikethrough = false;

  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

class TextLayout {
 public:
  TextLayout();
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  void setText(std::string utf8);
  const std::string& text() const { return text_; }
  void setStyle(const TextStyle& style);
  const TextStyle& style() const { return style_; }

  // The size the text takes when lines may be `maxWidth` points wide (infinity or NaN: no
  // limit), with the line limit applied. Not rounded.
  Size measure(double maxWidth) const;
  // Number of lines shown at that width, with the line limit applied.
  int lineCount(double maxWidth) const;
  // Draws the text into `box` (lines as wide as the box, from its top), clipped to the box.
  void draw(cairo_t* cr, const Rect& box) const;

 private:
  PangoLayout* layoutFor(double width, double height) const;

  std::string text_;
  TextStyle style_;
  mutable PangoLayout* layout_ = nullptr;
  mutable bool dirty_ = true;
  mutable double layoutWidth_ = -2;
  mutable double layoutHeight_ = -2;
};

}  // namespace platform::view
