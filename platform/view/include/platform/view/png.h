#pragma once
// PNG files of images and headless frames.

#include "platform/view/image.h"
#include "platform/view/view.h"

#include <string>

namespace platform::view {

// Writes the image as an RGBA PNG, atomically (a temporary file, then a rename). On failure
// returns false and says why in `error`.
bool writePng(const Image& image, const std::string& path, std::string* error = nullptr);
// Reads a PNG file; an empty image when it cannot.
Image readPng(const std::string& path);

// Draws a view tree without a window, exactly as the window would show it: the root fills
// `size` points (its frame is set to that size) over `background`.
Image renderView(View& root, Size size, double scale = 1.0, Color background = Color::clear());
bool renderViewToPng(View& root, Size size, const std::string& path, double scale = 1.0,
                     Color background = Color::clear(), std::string* error = nullptr);

}  // namespace platform::view
