/*
 * Displays an SVG document: the factories parse a URL or raw bytes and pass the result to adopt,
 * which builds or clears the optional renderer. setParsedSVG also requests a redraw. Sizing and
 * drawing both depend on that renderer existing.
 */
#include "vectorine/svg_ui_view.h"

#include "vectorine/svg_parser.h"

namespace vectorine {

std::shared_ptr<SVGUIView> SVGUIView::fromURL(std::string_view url) {
  auto view = View::make<SVGUIView>();
  // A failed parse yields an empty optional, leaving the view without a renderer.
  view->adopt(SVGParser::parseURL(url).svg);
  return view;
}

std::shared_ptr<SVGUIView> SVGUIView::fromData(std::span<const std::uint8_t> data) {
  auto view = View::make<SVGUIView>();
  view->adopt(SVGParser::parse(data).svg);
  return view;
}

void SVGUIView::adopt(std::optional<ParsedSVG> svg) {
  if (svg) renderer_.emplace(std::move(*svg));
  else renderer_.reset();
}

void SVGUIView::setParsedSVG(std::optional<ParsedSVG> svg) {
  adopt(std::move(svg));
  // adopt alone does not request a redraw.
  setNeedsDisplay();
}

std::optional<platform::view::Size> SVGUIView::intrinsicContentSize() const {
  if (!renderer_) return std::nullopt;
  return platform::view::Size{renderer_->svg().size.width, renderer_->svg().size.height};
}

void SVGUIView::draw(cairo_t* cr) {
  // Drawing is skipped without a renderer or a cairo context.
  if (!renderer_ || !cr) return;
  const platform::view::Size size = frame().size();
  // The target rectangle starts at the origin and spans the view's frame size.
  renderer_->draw(cr, {0, 0, size.width, size.height}, std::nullopt);
}

}  // namespace vectorine
