// Value texts of properties: lengths, corner radii, transforms and the host's own texts.
#include "value_apply.h"

#include "diagnostics.h"
#include "fnv_hash.h"
#include "handlers.h"
#include "props_apply.h"
#include "style_parser.h"

namespace cuicore {

bool desugarString(uint16_t, CUINodeRef, NodeContext&, uint32_t, const char*) { return false; }

bool desugarFloat(uint16_t, CUINodeRef, NodeContext&, uint32_t, float) { return false; }

void applyStringValue(CUINodeRef node, uint32_t id, const char* text, size_t length,
                      bool& dynamic) {
  const NodeContext* ctx = contextOf(node);
  const float fontSize = ctx ? ctx->fontSize : kDefaultFontSize;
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
  if (id == propId("transform")) {
    if (matrixHandler) {
      const TransformMatrix matrix = parse_transform(text);
      invokeMatrixHandler(node, matrix.data());
    }
    return;
  }
  invokeSetStringHandler(node, id, text);
}

}  // namespace cuicore
