// Contexts on each EGL path, scoped currency, and a pass read back top row first.
#include "platform/gl/context.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/render_target.h"
#include "platform/gl/texture.h"

#include <EGL/egl.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::gl::Context;
using platform::gl::ContextPath;

TEST(GLContext, PathNamesRoundTrip) {
  for (ContextPath path : {ContextPath::Surfaceless, ContextPath::Device, ContextPath::Default, ContextPath::None}) {
    EXPECT_EQ(platform::gl::parseContextPath(platform::gl::contextPathName(path)), path);
  }
  // "glx" and the empty string name no path, so parsing gives an empty result.
  EXPECT_FALSE(platform::gl::parseContextPath("glx"));
  EXPECT_FALSE(platform::gl::parseContextPath(""));
}

// Surfaceless and device need no display on Mesa; each gives GL 3.3 core that draws.
TEST(GLContext, SurfacelessAndDevicePathsDrawWithoutADisplay) {
  for (ContextPath path : {ContextPath::Surfaceless, ContextPath::Device}) {
    std::string why;
    auto context = Context::create(path, &why);
    ASSERT_TRUE(context) << platform::gl::contextPathName(path) << ": " << why;
    EXPECT_EQ(context->path(), path);
    EXPECT_GE(context->maxTextureSize(), 4096);
    platform::gl::CurrentScope current(*context);
    ASSERT_TRUE(current.ok());
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Versions are compared as major x 10 + minor, so 3.3 gives 33 and 4.6 gives 46.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_TRUE(profile & GL_CONTEXT_CORE_PROFILE_BIT);

    // A pass clears the whole target; the viewport sits at the top-left as read back.
    platform::gl::RenderTarget target = platform::gl::RenderTarget::make(4, 3);
    ASSERT_TRUE(target);
    const float red[4] = {1, 0, 0, 1};
    // The pass clears the 4 x 3 target red and sets a 2 x 1 viewport, which the checks below find
    // at the top-left of the read-back.
    target.beginPass(red, 2, 1);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 2, 2, 1);  // the viewport's rows, in GL's bottom-up count
    // Clearing blue inside that scissor colours only the viewport's two pixels.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    platform::gl::RenderTarget::endPass();
    std::vector<uint8_t> pixels(4 * 3 * 4);
    target.read(pixels.data());
    // at reads byte 2 of each 4-byte pixel, the blue one; byte 0 holds red, as the last check
    // reads.
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>((y * 4 + x) * 4 + 2)]; };
    EXPECT_EQ(at(0, 0), 255) << "the top-left corner is the viewport's";
    EXPECT_EQ(at(1, 0), 255);
    EXPECT_EQ(at(2, 0), 0);
    // Rows come top first, so row 2 is the target's bottom row, which the viewport does not reach.
    EXPECT_EQ(at(0, 2), 0) << "the bottom row is last";
    EXPECT_EQ(pixels[(2 * 4 + 3) * 4], 255) << "the rest is the clear colour";
  }
}

TEST(GLContext, NoneGivesNoContextAndSaysWhy) {
  std::string why;
  EXPECT_FALSE(Context::create(ContextPath::None, &why));
  EXPECT_EQ(why, "none: GL turned off");
}

TEST(GLContext, ScopesNestAndPutBackWhatWasCurrent) {
  auto a = Context::create(ContextPath::Surfaceless, nullptr);
  auto b = Context::create(ContextPath::Surfaceless, nullptr);
  ASSERT_TRUE(a && b);
  // No context is current before the scopes, and none again once the outer one ends.
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
  {
    platform::gl::CurrentScope outer(*a);
    const EGLContext first = eglGetCurrentContext();
    EXPECT_NE(first, EGL_NO_CONTEXT);
    {
      platform::gl::CurrentScope inner(*b);
      // The inner scope makes b current over a; leaving it puts a back.
      EXPECT_NE(eglGetCurrentContext(), first);
    }
    EXPECT_EQ(eglGetCurrentContext(), first);
  }
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
}

TEST(GLTexture, RefusesSizesTheContextCannotHold) {
  // No path is named here; Context::create makes the choice.
  auto context = Context::create(std::nullopt, nullptr);
  ASSERT_TRUE(context);
  platform::gl::CurrentScope current(*context);
  const uint8_t pixel[4] = {1, 2, 3, 4};
  EXPECT_TRUE(platform::gl::Texture::make(1, 1, pixel));
  EXPECT_FALSE(platform::gl::Texture::make(0, 1, pixel));
  // One texel past the context's limit is refused, like a zero width.
  EXPECT_FALSE(platform::gl::Texture::make(context->maxTextureSize() + 1, 1, nullptr));
  // A target four times the limit tall is refused too.
  EXPECT_FALSE(platform::gl::RenderTarget::make(1, context->maxTextureSize() * 4));
}

}  // namespace
