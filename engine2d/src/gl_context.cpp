// The renderer's own GL context: EGL without a display, made on first need.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gl/context.h"
#include "platform/print_line.h"
#include "renderer.h"

namespace engine2d {

namespace {

std::unique_ptr<platform::gl::Context> makeContext() {
  std::optional<platform::gl::ContextPath> forced;
  if (const char* setting = std::getenv("VANTREL_2D_GL"); setting != nullptr && *setting != '\0') {
    forced = platform::gl::parseContextPath(setting);
    if (!forced) {
      platform::printLine(std::string("[creator-2d] VANTREL_2D_GL=") + setting +
                          " is not surfaceless, device, default or none; trying each in turn");
    }
  }
  std::string why;
  std::unique_ptr<platform::gl::Context> context = platform::gl::Context::create(forced, &why);
  if (!context) platform::printLine("[creator-2d] no OpenGL for 2D (" + why + "): frames run without drawing");
  return context;
}

}  // namespace

platform::gl::Context* rendererContext() {
  // Kept for the whole process and never torn down, so that nothing runs after EGL's own exit.
  static platform::gl::Context* const context = makeContext().release();
  return context;
}

bool textureSizeAllowed(int64_t width, int64_t height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
  if (width * height > kMaxPixels) return false;
  if (const platform::gl::Context* context = rendererContext()) {
    return width <= context->maxTextureSize() && height <= context->maxTextureSize();
  }
  return true;
}

}  // namespace engine2d
