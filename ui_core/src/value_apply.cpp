// Value texts of properties: lengths, corner radii, layout texts, line heights, gradients,
// transforms and the host's own texts.
#include "value_apply.h"

#include <cstring>

#include "c_locale.h"
#include "diagnostics.h"
#include "gradient_cache.h"
#include "fnv_hash.h"
#include "handlers.h"
#include "props_apply.h"
#include "style_parser.h"

namespace cuicore {
namespace {

// "normal", percentages and plain numbers are relative to the font size.
void applyLineHeight(CUINodeRef node, const char* text, float fontSize, bool& dynamic) {
  dynamic = true;
  double points = 0;
  if (std::strcmp(text, "normal") == 0) {
    points = fontSize * 1.2;
  } else {
    const double n = cAtof(text);
    if (n == 0 && text[0] != '0') return;
    points = std::strchr(text, '%') ? fontSize * n / 100.0 : fontSize * n;
  }
  setFloat_internal(node, propId("lineHeight"), static_cast<float>(points));
}

void applyGradients(CUINodeRef node, const char* text, bool& dynamic) {
  uint32_t count = 0;
  const CUIGradient* gradients = nullptr;
  // Held here for the call: a host callback may apply other gradients meanwhile.
  GradientList uncached;
  if (gradientTextIsCacheable(text)) {
    gradients = getOrParseGradients(text, &count);
  } else {
    // Sizes in viewport units: parsed each time, and re-applied when the viewport changes.
    dynamic = true;
    uncached = parseGradientList(text);
    if (uncached.ok) {
      gradients = uncached.gradients.data();
      count = static_cast<uint32_t>(uncached.gradients.size());
    }
  }
  if (!gradients) {
    invokeResetHandler(node, propId("backgroundGradient"));
    text = "";
  } else if (gradientsHandler) {
    const NodeContext* ctx = contextOf(node);
    gradientsHandler(ctx ? ctx->screenId : 0, node, gradients, count);
  }
  // The host keeps a text mirror of the gradient.
  invokeSetStringHandler(node, propId("backgroundGradientStr"), text);
}

}  // namespace

void applyStringValue(CUINodeRef node, uint32_t id, const char* text, size_t length,
                      bool& dynamic) {
  NodeContext* ctx = contextOf(node);
  float fontSize = ctx ? ctx->fontSize : kDefaultFontSize;
  if (ctx && id == propId("fontSize")) {
    if (!ctx->reapplying) ctx->fontSizeEmBase = ctx->fontSize;
    fontSize = ctx->fontSizeEmBase;
  }
  if (id == propId("borderRadius")) {
    BorderRadiusValue radius{};
    if (!parseBorderRadius(text, length, fontSize, dynamic, radius)) {
      warnUnsupportedBorderRadius(text);
      return;
    }
    if (!radius.perCorner) {
      setFloat_internal(node, id, radius.topLeft);
      return;
    }
    setFloat_internal(node, propId("borderTopLeftRadius"), radius.topLeft);
    setFloat_internal(node, propId("borderTopRightRadius"), radius.topRight);
    setFloat_internal(node, propId("borderBottomRightRadius"), radius.bottomRight);
    setFloat_internal(node, propId("borderBottomLeftRadius"), radius.bottomLeft);
    return;
  }
  float points = 0.0f;
  if (parse_vw(text, length, points, dynamic, fontSize)) {
    setFloat_internal(node, id, points);
    return;
  }
  if (applyLayoutText(node, id, text, dynamic)) return;
  switch (id) {
    case propId("lineHeight"):
      applyLineHeight(node, text, fontSize, dynamic);
      return;
    case propId("opacity"):
      invokeSetFloatHandler(node, id, static_cast<float>(cAtof(text)));
      return;
    case propId("backgroundGradient"):
      applyGradients(node, text, dynamic);
      return;
    case propId("transform"):
      if (matrixHandler) {
        const TransformMatrix matrix = parse_transform(text);
        invokeMatrixHandler(node, matrix.data());
      }
      return;
    default:
      invokeSetStringHandler(node, id, text);
      return;
  }
}

}  // namespace cuicore
