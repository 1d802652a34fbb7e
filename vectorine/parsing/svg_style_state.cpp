/*
 * Reads presentation properties into an SVGStyleState as the parser walks the element tree.
 * childState copies a parent's state for a child, keeping the inherited properties and resetting
 * the element-only ones. applySVGProperty then overwrites one property at a time from an attribute
 * or declaration. Paint, opacity and dash values go through the helpers here; lengths, colors and
 * transforms go to the shared parsers.
 */
#include "svg_style_state.h"

#include <algorithm>

#include "svg_color_parser.h"
#include "svg_limits.h"
#include "svg_number_scanner.h"
#include "svg_transform_list.h"

namespace vectorine {
namespace {

std::optional<SVGPaintSpec> parsePaint(std::string_view text) {
  text = trimSVGWhitespace(text);
  SVGPaintSpec paint;
  // The default SVGPaintSpec has kind none, so "none" needs no other field.
  if (text == "none") return paint;
  if (equalsIgnoringCase(text, "currentColor")) {
    paint.kind = SVGPaintSpec::Kind::currentColor;
    return paint;
  }
  if (text.substr(0, 4) == "url(") {
    // The reference ends at the first ')', so a fallback color may follow it.
    const std::size_t close = text.find(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view ref = trimSVGWhitespace(text.substr(4, close - 4));
    // Quotes are stripped only as a matching pair; url('#a') and url("#a") both give the id a.
    if (ref.size() >= 2 && (ref.front() == '\'' || ref.front() == '"') && ref.back() == ref.front())
      ref = ref.substr(1, ref.size() - 2);
    // Only references starting with '#' are accepted.
    if (ref.empty() || ref.front() != '#') return std::nullopt;
    paint.kind = SVGPaintSpec::Kind::url;
    paint.url = std::string(ref.substr(1));
    const std::string_view rest = trimSVGWhitespace(text.substr(close + 1));
    // Any text after the reference other than none is handed to parseSVGColor as the fallback.
    if (!rest.empty() && rest != "none") paint.fallback = parseSVGColor(rest);
    return paint;
  }
  auto color = parseSVGColor(text);
  if (!color) return std::nullopt;
  paint.kind = SVGPaintSpec::Kind::color;
  paint.color = *color;
  return paint;
}

std::optional<float> parseOpacity(std::string_view text) {
  text = trimSVGWhitespace(text);
  bool percent = false;
  // A trailing percent sign divides by 100, and the result is clamped to 0..1, so "50%" gives 0.5
  // and "1.5" gives 1.
  if (!text.empty() && text.back() == '%') {
    percent = true;
    text.remove_suffix(1);
  }
  auto value = parseSVGNumber(text);
  if (!value) return std::nullopt;
  return static_cast<float>(std::clamp(percent ? *value / 100.0 : *value, 0.0, 1.0));
}

// Lengths separated by commas and whitespace; none for "none", a negative or malformed entry.
std::optional<std::vector<double>> parseDashArray(std::string_view text,
                                                  const SVGViewport& viewport) {
  text = trimSVGWhitespace(text);
  std::vector<double> lengths;
  if (text == "none") return lengths;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = pos;
    while (end < text.size() && text[end] != ',' && !isSVGWhitespace(text[end])) ++end;
    if (end > pos) {
      auto length = parseSVGLength(text.substr(pos, end - pos), SVGLengthAxis::other, viewport);
      // A negative or unreadable entry gives an empty list, which the state reads as solid.
      if (!length || *length < 0) return std::vector<double>{};
      // Entries past the limit are still checked but not stored.
      if (lengths.size() < limits::kMaxDashLengths) lengths.push_back(*length);
    }
    pos = end + 1;
  }
  return lengths;
}

}  // namespace

SVGStyleState SVGStyleState::childState() const {
  SVGStyleState child = *this;
  // Opacities multiply down the tree: an inherited 0.5 with an own 0.8 gives the child 0.4.
  child.inheritedOpacity = effectiveOpacity();
  // The element-only properties go back to their defaults, since the child's own attributes set
  // them afresh.
  child.opacity = 1;
  child.displayNone = false;
  child.transform = SVGMatrix{};
  child.stopColor = SVGColor{0, 0, 0, 1};
  child.stopOpacity = 1;
  return child;
}

bool applySVGProperty(SVGStyleState& s, std::string_view name, std::string_view value,
                      const SVGViewport& viewport) {
  value = trimSVGWhitespace(value);
  // "inherit" leaves the value as it is, which for inherited properties is the parent's, copied by
  // childState.
  if (value == "inherit") return true;
  // Names and keyword values compare case-sensitively, except currentColor.
  if (name == "fill" || name == "stroke") {
    auto paint = parsePaint(value);
    if (!paint) return false;
    (name == "fill" ? s.fill : s.stroke) = std::move(*paint);
    return true;
  }
  if (name == "fill-opacity" || name == "stroke-opacity" || name == "opacity" ||
      name == "stop-opacity") {
    auto opacity = parseOpacity(value);
    if (!opacity) return false;
    if (name == "fill-opacity") s.fillOpacity = *opacity;
    else if (name == "stroke-opacity") s.strokeOpacity = *opacity;
    else if (name == "opacity") s.opacity = *opacity;
    else s.stopOpacity = *opacity;
    return true;
  }
  if (name == "fill-rule") {
    // nonzero maps to the winding rule.
    if (value == "evenodd") s.fillRule = SVGFillRule::evenOdd;
    else if (value == "nonzero") s.fillRule = SVGFillRule::winding;
    else return false;
    return true;
  }
  if (name == "stroke-width") {
    auto width = parseSVGLength(value, SVGLengthAxis::other, viewport);
    // Zero is accepted; negative and unreadable widths are refused.
    if (!width || *width < 0) return false;
    s.strokeWidth = *width;
    return true;
  }
  if (name == "stroke-linecap") {
    if (value == "butt") s.lineCap = SVGLineCap::butt;
    else if (value == "round") s.lineCap = SVGLineCap::round;
    else if (value == "square") s.lineCap = SVGLineCap::square;
    else return false;
    return true;
  }
  if (name == "stroke-linejoin") {
    // miter-clip has no join of its own here and becomes miter.
    if (value == "miter" || value == "miter-clip") s.lineJoin = SVGLineJoin::miter;
    else if (value == "round") s.lineJoin = SVGLineJoin::round;
    else if (value == "bevel") s.lineJoin = SVGLineJoin::bevel;
    else return false;
    return true;
  }
  if (name == "stroke-miterlimit") {
    auto limit = parseSVGNumber(value);
    // Limits below 1 are refused.
    if (!limit || *limit < 1) return false;
    s.miterLimit = static_cast<float>(*limit);
    return true;
  }
  if (name == "stroke-dasharray") {
    auto dashes = parseDashArray(value, viewport);
    if (!dashes) return false;
    s.dashArray = std::move(*dashes);
    return true;
  }
  if (name == "stroke-dashoffset") {
    auto offset = parseSVGLength(value, SVGLengthAxis::other, viewport);
    if (!offset) return false;
    s.dashOffset = *offset;
    return true;
  }
  if (name == "color") {
    auto color = parseSVGColor(value);
    if (!color) return false;
    s.color = *color;
    return true;
  }
  if (name == "stop-color") {
    if (equalsIgnoringCase(value, "currentColor")) {
      // Takes the color property as set at this point, so a color applied after stop-color does
      // not reach it.
      s.stopColor = s.color;
      return true;
    }
    auto color = parseSVGColor(value);
    if (!color) return false;
    s.stopColor = *color;
    return true;
  }
  if (name == "display") {
    // Any value other than none, even an unknown one, clears displayNone and answers true.
    s.displayNone = value == "none";
    return true;
  }
  if (name == "visibility") {
    if (value == "visible") s.visible = true;
    else if (value == "hidden" || value == "collapse") s.visible = false;
    else return false;
    return true;
  }
  if (name == "transform") {
    auto transform = parseTransformList(value);
    if (!transform) return false;
    // The element's transform is replaced, not composed with one set earlier.
    s.transform = *transform;
    return true;
  }
  return false;
}

}  // namespace vectorine
