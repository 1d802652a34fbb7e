// The transform, gradient and gradient-reset channels.

#include "ui/appliers/appliers.h"

#include "ui/appliers/applier_lookup.h"
#include "ui/decorations/gradient_records.h"
#include "ui/decorations/view_decorations.h"

namespace vantrel::appliers {

// The node keeps the transform through setMatrix, and setViewTransform applies the same transform
// to its view.
void matrix(std::int32_t screenId, CUINodeRef node, const float* m) {
  NodeProtocol* found = lookupNode(screenId, node);
  if (!found || !m) return;
  const platform::view::AffineTransform transform{m[0], m[1], m[3], m[4], m[6], m[7]};
  found->setMatrix(transform);
  setViewTransform(found->view(), transform);
}

// A null pointer or a zero count skips decoding and removes the gradient; an empty decode result
// also removes it.
void gradients(std::int32_t screenId, CUINodeRef node, const CUIGradient* records, std::uint32_t count) {
  platform::view::View* view = lookupView(screenId, node);
  if (!view) return;
  std::vector<CuiGradientSpec> specs = records && count ? gradientSpecsFromRecords(records, count)
                                                        : std::vector<CuiGradientSpec>{};
  if (specs.empty()) {
    removeGradient(*view);
  } else {
    setGradients(*view, specs);
  }
}

void resetGradient(std::int32_t screenId, CUINodeRef node) {
  if (platform::view::View* view = lookupView(screenId, node)) removeGradient(*view);
}

}  // namespace vantrel::appliers
