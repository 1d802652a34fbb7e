#pragma once
// How a GL-backed view (the 2D and 3D scene views) shows its frames: it renders offscreen, reads
// the frame back top row first into an image, and that image is its layer's contents, resized to
// the layer's bounds. The compositor then draws it like any other contents, beneath the view's
// subviews and the views above it in z order, in the window and headless alike.

#include "platform/view/image.h"
#include "platform/view/layer.h"

#include <cstdint>
#include <span>

namespace vantrel {

// Shows `frame` as the layer's contents. A frame redrawn in place (the same image again) is
// marked for the next composition.
void showGLFrame(platform::view::Layer& layer, const platform::view::Image& frame);

// Copies straight RGBA rows (top first, the image's width x height pixels) into the image,
// alpha forced to opaque: a frame hides what lies beneath it. Too few bytes copy nothing.
void copyOpaqueFrame(std::span<const std::uint8_t> rgba, const platform::view::Image& image);

}  // namespace vantrel
