#include "viewer/gl_frame_layer.h"

namespace vantrel {

void showGLFrame(platform::view::Layer& layer, const platform::view::Image& frame) {
  if (layer.contentsGravity() != platform::view::ContentsGravity::Resize) {
    layer.setContentsGravity(platform::view::ContentsGravity::Resize);
  }
  if (layer.contents().surface() != frame.surface()) {
    layer.setContents(frame);
  } else {
    layer.setNeedsDisplay();
  }
}

}  // namespace vantrel
