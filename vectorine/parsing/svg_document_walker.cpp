/*
 * Turns a libxml2 tree into a ParsedSVG in two stages. visit descends the elements, passing
 * SVGStyleState from parent to child, collecting style rules and gradient definitions as it meets
 * them, and turning each visible shape into a PendingShape whose points are already placed by the
 * current transform. finish then resolves paints against the gradient table, scales stroke widths
 * and dashes by the transform, and sizes the picture. Because paints resolve only in finish, a
 * gradient defined after the shape that uses it still applies, while class rules reach only the
 * elements after their style element. Breaking a limit on elements, attributes, depth or points
 * fails the whole parse.
 */
#include "svg_document_walker.h"

#include <libxml/entities.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "svg_basic_shapes.h"
#include "svg_bounds.h"
#include "svg_class_rules.h"
#include "svg_gradients.h"
#include "svg_length.h"
#include "svg_limits.h"
#include "svg_number_scanner.h"
#include "svg_path_data.h"
#include "svg_style_state.h"
#include "svg_viewbox.h"

namespace vectorine {
namespace {

constexpr const char* kSVGNamespace = "http://www.w3.org/2000/svg";
constexpr const char* kXLinkNamespace = "http://www.w3.org/1999/xlink";

// A null libxml string reads as empty.
std::string_view text(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// Some editors write the namespace through an internal entity ("&ns_svg;"), which libxml2
// leaves unexpanded in namespace declarations.
std::string_view namespaceOf(const xmlNode* node) {
  const std::string_view href = text(node->ns->href);
  if (href.size() < 3 || href.front() != '&' || href.back() != ';' || !node->doc) return href;
  const std::string name(href.substr(1, href.size() - 2));
  const xmlEntity* entity = xmlGetDocEntity(node->doc, reinterpret_cast<const xmlChar*>(name.c_str()));
  // Only an internal general entity is used, and its content is taken as the namespace; anything
  // else leaves the raw href.
  if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY) return href;
  return text(entity->content);
}

bool isSVGElement(const xmlNode* node) {
  // An element with no namespace counts as SVG too.
  return node->type == XML_ELEMENT_NODE &&
         (node->ns == nullptr || namespaceOf(node) == kSVGNamespace);
}

// An attribute of the element without a namespace, or "href" in the XLink namespace.
std::optional<std::string> attribute(const xmlNode* node, std::string_view name) {
  for (const xmlAttr* a = node->properties; a; a = a->next) {
    if (text(a->name) != name) continue;
    const bool plain = a->ns == nullptr;
    const bool xlinkHref = name == "href" && a->ns && text(a->ns->href) == kXLinkNamespace;
    if (!plain && !xlinkHref) continue;
    // libxml builds the value from the attribute's children with entity references replaced and
    // allocates it, so it is freed right after the copy.
    xmlChar* value = xmlNodeListGetString(a->doc, a->children, 1);
    std::string result = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    // The first matching attribute wins.
    return result;
  }
  return std::nullopt;
}

// The subpaths are already placed by ctm, while localBounds stays in the element's own coordinates
// for gradient resolution.
struct PendingShape {
  std::vector<SVGSubpath> subpaths;  // final coordinates
  SVGRect localBounds;
  SVGMatrix ctm;
  SVGStyleState style;
};

class Walker {
 public:
  std::optional<ParsedSVG> run(xmlNode* root) {
    // A root that is not an svg element gives an empty picture, not a failure.
    if (!isSVGElement(root) || text(root->name) != "svg") return ParsedSVG{};
    setUpRoot(root);
    if (!visit(root, SVGStyleState{}, rootTransform_, true, 1)) return std::nullopt;
    ParsedSVG svg = finish();
    // A size derived from an extreme viewBox aspect is no usable picture.
    if (!(svg.size.width <= limits::kMaxCoordinate) || !(svg.size.height <= limits::kMaxCoordinate))
      return std::nullopt;
    return svg;
  }

 private:
  void setUpRoot(xmlNode* root) {
    auto side = [&](const char* name) -> std::optional<double> {
      auto value = attribute(root, name);
      if (!value) return std::nullopt;
      auto length = parseSVGLengthValue(*value);
      // A percentage, a negative length or an unreadable length counts as missing.
      if (!length || length->isPercent || length->value < 0) return std::nullopt;
      return length->value;
    };
    std::optional<double> width = side("width"), height = side("height");
    std::optional<SVGRect> viewBox;
    if (auto value = attribute(root, "viewBox")) viewBox = parseSVGViewBox(*value);
    if (viewBox) {
      // Missing sides follow the viewBox aspect. For example, a viewBox of 0 0 100 50 with width
      // 200 gives height 200·50/100 = 100.
      if (!width && !height) {
        width = viewBox->width;
        height = viewBox->height;
      } else if (!width) {
        width = *height * viewBox->width / viewBox->height;
      } else if (!height) {
        height = *width * viewBox->height / viewBox->width;
      }
      // Lengths inside the picture resolve against the viewBox size, and rootTransform_ maps
      // viewBox coordinates onto width × height.
      viewport_ = {viewBox->width, viewBox->height};
      SVGViewBoxAlignment alignment;
      if (auto value = attribute(root, "preserveAspectRatio"))
        alignment = parseSVGPreserveAspectRatio(*value);
      rootTransform_ = viewBoxTransform(*viewBox, {*width, *height}, alignment);
    } else {
      // Without a viewBox the root transform keeps its default, and a missing side is taken as 0
      // for resolving lengths; finish later sizes it from the drawing.
      viewport_ = {width.value_or(0), height.value_or(0)};
    }
    width_ = width;
    height_ = height;
  }

  // False when a limit is broken.
  bool visit(xmlNode* node, const SVGStyleState& parent, const SVGMatrix& parentCTM,
             bool rendering, int depth) {
    if (depth > limits::kMaxNestingDepth) return false;
    // elements_ is shared across the whole walk, including the children of gradients, so the
    // element limit counts the whole document.
    if (++elements_ > limits::kMaxElements) return false;
    std::size_t attributes = 0;
    for (const xmlAttr* a = node->properties; a; a = a->next) {
      if (++attributes > limits::kMaxAttributesPerElement) return false;
    }
    const std::string_view name = text(node->name);
    const bool svgElement = isSVGElement(node);
    // A style element only feeds rules_; its element children are never visited.
    if (svgElement && name == "style") {
      // Only plain text children; CDATA sections and comments are not read.
      for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE && child->content) rules_.read(text(child->content));
      }
      return true;
    }
    // The element's own attributes are applied over the state derived from its parent.
    SVGStyleState state = parent.childState();
    applyPresentation(node, state);
    // Gradients are read wherever they appear, even under elements that do not render, because
    // this comes before any rendering check.
    if (svgElement && (name == "linearGradient" || name == "radialGradient")) {
      return readGradient(node, name == "radialGradient", state, depth);
    }
    const SVGMatrix ctm = concat(parentCTM, state.transform);
    // display none hides the whole subtree, while visibility is checked only on shapes, so a
    // hidden group's children are still walked with shown intact.
    const bool shown = rendering && !state.displayNone;
    if (svgElement && isShape(name)) {
      if (shown && state.visible) return addShape(node, name, state, ctm);
      return true;
    }
    // Only svg, g and a pass rendering on to their children. Other elements are still walked, so
    // gradients and style rules inside them register, but nothing beneath them draws.
    const bool container = svgElement && (name == "svg" || name == "g" || name == "a");
    for (xmlNode* child = node->children; child; child = child->next) {
      if (child->type != XML_ELEMENT_NODE) continue;
      if (!visit(child, state, ctm, shown && container, depth + 1)) return false;
    }
    return true;
  }

  static bool isShape(std::string_view name) {
    return name == "path" || name == "rect" || name == "circle" || name == "ellipse" ||
           name == "line" || name == "polyline" || name == "polygon";
  }

  // Attributes in written order; `class` and `style` expand at their own place.
  void applyPresentation(xmlNode* node, SVGStyleState& state) {
    const SVGDeclarationSink declaration = [&](std::string_view name, std::string_view value) {
      applySVGProperty(state, name, value, viewport_);
    };
    for (const xmlAttr* a = node->properties; a; a = a->next) {
      if (a->ns != nullptr) continue;
      const std::string_view name = text(a->name);
      xmlChar* raw = xmlNodeListGetString(a->doc, a->children, 1);
      const std::string_view value = text(raw);
      // Attributes apply in document order, so an attribute written after class is applied after
      // that class's declarations.
      if (name == "class") rules_.apply(value, declaration);
      else if (name == "style") forEachSVGDeclaration(value, declaration);
      else declaration(name, value);
      xmlFree(raw);
    }
  }

  bool readGradient(xmlNode* node, bool radial, const SVGStyleState& state, int depth) {
    SVGGradientDefinition definition;
    definition.radial = radial;
    for (const xmlAttr* a = node->properties; a; a = a->next) {
      // Gradient attributes are kept as raw text and read when a shape resolves the paint; a href
      // must start with '#', which is stripped.
      if (a->ns == nullptr && isSVGGradientAttribute(text(a->name))) {
        if (auto value = attribute(node, text(a->name)))
          definition.attributes.emplace(std::string(text(a->name)), *value);
      }
    }
    if (auto href = attribute(node, "href"); href && !href->empty() && href->front() == '#')
      definition.href = href->substr(1);
    float lastOffset = 0;
    for (xmlNode* child = node->children; child; child = child->next) {
      if (child->type != XML_ELEMENT_NODE) continue;
      // Every element child counts towards the depth and element limits even when it is not a
      // stop, and breaking either fails the whole parse.
      if (depth + 1 > limits::kMaxNestingDepth || ++elements_ > limits::kMaxElements) return false;
      if (!isSVGElement(child) || text(child->name) != "stop") continue;
      // Stops beyond the limit are skipped but still counted as elements.
      if (definition.stops.size() >= limits::kMaxGradientStops) continue;
      SVGStyleState stopState = state.childState();
      applyPresentation(child, stopState);
      float offset = 0;
      if (auto value = attribute(child, "offset")) {
        if (auto length = parseSVGLengthValue(*value)) offset = static_cast<float>(length->value);
      }
      // Offsets lie in 0...1 and never decrease.
      offset = std::max(lastOffset, std::clamp(offset, 0.0f, 1.0f));
      // For example, offsets of 0.6 then 0.3 are stored as 0.6 and 0.6.
      lastOffset = offset;
      SVGColor color = stopState.stopColor;
      // stop-opacity scales the stop colour's own alpha.
      color.alpha *= stopState.stopOpacity;
      definition.stops.push_back({offset, color});
    }
    if (auto id = attribute(node, "id"); id && !id->empty())
      gradients_.emplace(*id, std::move(definition));  // the first of a repeated id wins
    return true;
  }

  std::optional<double> length(xmlNode* node, const char* name, SVGLengthAxis axis) {
    auto value = attribute(node, name);
    if (!value) return std::nullopt;
    return parseSVGLength(*value, axis, viewport_);
  }

  bool addShape(xmlNode* node, std::string_view name, const SVGStyleState& state,
                const SVGMatrix& ctm) {
    using Axis = SVGLengthAxis;
    std::vector<SVGSubpath> subpaths;
    // A missing or unreadable length counts as 0, which makes a rect or ellipse give no outline.
    auto get = [&](const char* attr, Axis axis) { return length(node, attr, axis).value_or(0); };
    if (name == "path") {
      auto result = parseSVGPathData(attribute(node, "d").value_or(""));
      if (result.overLimit) return false;
      subpaths = std::move(result.subpaths);
    } else if (name == "rect") {
      subpaths = rectOutline(get("x", Axis::horizontal), get("y", Axis::vertical),
                             get("width", Axis::horizontal), get("height", Axis::vertical),
                             length(node, "rx", Axis::horizontal), length(node, "ry", Axis::vertical));
    } else if (name == "circle") {
      // A circle's radius resolves on the other axis, since it belongs to neither width nor
      // height.
      const double r = get("r", Axis::other);
      subpaths = ellipseOutline(get("cx", Axis::horizontal), get("cy", Axis::vertical), r, r);
    } else if (name == "ellipse") {
      subpaths = ellipseOutline(get("cx", Axis::horizontal), get("cy", Axis::vertical),
                                get("rx", Axis::horizontal), get("ry", Axis::vertical));
    } else if (name == "line") {
      subpaths = lineOutline({get("x1", Axis::horizontal), get("y1", Axis::vertical)},
                             {get("x2", Axis::horizontal), get("y2", Axis::vertical)});
    } else {
      auto result = pointListOutline(attribute(node, "points").value_or(""), name == "polygon");
      if (result.overLimit) return false;
      subpaths = std::move(result.subpaths);
    }
    // An element with an empty outline adds nothing but is not an error.
    if (subpaths.empty()) return true;

    std::size_t points = 0;
    // Each subpath counts its start plus three points per cubic, and points_ sums this over the
    // document.
    for (const auto& sp : subpaths) points += 1 + 3 * sp.curves.size();
    points_ += points;
    if (points_ > limits::kMaxDocumentPoints) return false;

    PendingShape shape;
    shape.localBounds = boundsOfSubpaths(subpaths);
    bool finite = true;
    auto place = [&](SVGPoint& p) {
      p = ctm.apply(p);
      // NaN fails this comparison, so a NaN point also marks the shape as dropped.
      finite = finite && std::fabs(p.x) <= limits::kMaxPlacedCoordinate &&
               std::fabs(p.y) <= limits::kMaxPlacedCoordinate;
    };
    for (auto& sp : subpaths) {
      place(sp.start);
      for (auto& c : sp.curves) {
        place(c.control1);
        place(c.control2);
        place(c.end);
      }
    }
    if (!finite) return true;  // not finite or far beyond any picture: dropped
    shape.subpaths = std::move(subpaths);
    shape.ctm = ctm;
    shape.style = state;
    pending_.push_back(std::move(shape));
    return true;
  }

  SVGPaint resolvePaint(const SVGPaintSpec& spec, const PendingShape& shape, float alpha) {
    auto tinted = [&](SVGColor c) {
      // A colour's alpha is multiplied by the opacity product and clamped to 0...1, while gradient
      // paints are returned without this scaling.
      c.alpha = std::clamp(c.alpha * alpha, 0.0f, 1.0f);
      return SVGPaint{c};
    };
    switch (spec.kind) {
      case SVGPaintSpec::Kind::none: return SVGNoPaint{};
      case SVGPaintSpec::Kind::color: return tinted(spec.color);
      case SVGPaintSpec::Kind::currentColor: return tinted(shape.style.color);
      case SVGPaintSpec::Kind::url:
        // A url with no matching gradient uses its fallback colour if it has one, and otherwise
        // paints nothing.
        if (auto paint =
                resolveSVGGradient(gradients_, spec.url, shape.localBounds, shape.ctm, viewport_)) {
          return *paint;
        }
        if (spec.fallback) return tinted(*spec.fallback);
        return SVGNoPaint{};
    }
    return SVGNoPaint{};
  }

  ParsedSVG finish() {
    ParsedSVG svg;
    double maxX = 0, maxY = 0;
    for (PendingShape& pending : pending_) {
      const SVGStyleState& s = pending.style;
      SVGShape shape;
      shape.opacity = std::clamp(s.effectiveOpacity(), 0.0f, 1.0f);
      // For example, opacity 0.5 and fill-opacity 0.8 on an opaque colour give a fill alpha of
      // 0.4.
      shape.fill = resolvePaint(s.fill, pending, s.fillOpacity * shape.opacity);
      shape.stroke = resolvePaint(s.stroke, pending, s.strokeOpacity * shape.opacity);
      // The outline is already in final coordinates, so the stroke width, the dashes and the dash
      // offset are scaled here by the transform's average scale.
      const double scale = pending.ctm.averageScale();
      shape.strokeWidth = static_cast<float>(s.strokeWidth * scale);
      if (!std::isfinite(shape.strokeWidth)) shape.strokeWidth = 0;
      shape.lineCap = s.lineCap;
      shape.lineJoin = s.lineJoin;
      shape.miterLimit = s.miterLimit;
      shape.fillRule = s.fillRule;
      double total = 0;
      SVGDash dash;
      for (double length : s.dashArray) {
        dash.pattern.push_back(static_cast<float>(length * scale));
        total += length * scale;
      }
      dash.offset = static_cast<float>(s.dashOffset * scale);
      // A dash pattern summing to zero or less, or not finite, leaves the stroke solid.
      if (total > 1e-6 && std::isfinite(total) && std::isfinite(dash.offset))
        shape.dash = std::move(dash);
      const SVGRect bounds = boundsOfSubpaths(pending.subpaths);
      // The maxima start at 0, so a drawing lying entirely at negative coordinates gives a size of
      // 0 on that side.
      maxX = std::max(maxX, bounds.x + bounds.width);
      maxY = std::max(maxY, bounds.y + bounds.height);
      shape.subpaths = std::move(pending.subpaths);
      svg.shapes.push_back(std::move(shape));
    }
    // Without a viewBox, a missing side reaches the far edge of the drawing.
    svg.size = {width_.value_or(maxX), height_.value_or(maxY)};
    return svg;
  }

  // These fields are filled during the walk and read in finish; rules_ grows as each style element
  // is met.
  SVGClassRules rules_;
  SVGGradientTable gradients_;
  std::vector<PendingShape> pending_;
  SVGViewport viewport_;
  SVGMatrix rootTransform_;
  std::optional<double> width_, height_;
  std::size_t elements_ = 0;
  std::size_t points_ = 0;
};

}  // namespace

std::optional<ParsedSVG> buildParsedSVG(xmlNode* root) {
  // A null root gives an empty picture. Each call uses a fresh Walker, so no state carries over
  // between documents.
  if (!root) return ParsedSVG{};
  return Walker().run(root);
}

}  // namespace vectorine
