#pragma once
// A ready-made view that shows one SVG picture, fitted into its bounds and centred. Used on the
// main thread like any view.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/view/view.h"
#include "vectorine/svg_renderer.h"

namespace vectorine {

class SVGUIView : public platform::view::View {
 public:
  SVGUIView() = default;
  explicit SVGUIView(const platform::view::Rect& frame) : View(frame) {}

  // Zero-frame views that parse at once; a failed parse leaves the view empty.
  static std::shared_ptr<SVGUIView> fromURL(std::string_view url);
  static std::shared_ptr<SVGUIView> fromData(std::span<const std::uint8_t> data);

  const ParsedSVG* parsedSVG() const { return renderer_ ? &renderer_->svg() : nullptr; }
  // Replaces the picture (none clears it) and asks for a redraw.
  void setParsedSVG(std::optional<ParsedSVG> svg);

  // y grows downwards, as in SVG.
  bool isFlipped() const { return true; }
  // The picture's size; none without a picture.
  std::optional<platform::view::Size> intrinsicContentSize() const;

 protected:
  void draw(cairo_t* cr) override;

 private:
  void adopt(std::optional<ParsedSVG> svg);

  std::optional<SVGRenderer> renderer_;
};

}  // namespace vectorine
