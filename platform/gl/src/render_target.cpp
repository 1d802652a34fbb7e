/*
 * An off-screen framebuffer with an RGBA8 colour renderbuffer and a combined depth-stencil
 * renderbuffer, owned and freed together. A frame is drawn between beginPass, which binds and
 * clears the framebuffer and sets the viewport, and endPass. read then copies the pixels out with
 * rows from the top.
 */
#include "platform/gl/render_target.h"

#include "platform/gl/gl_api.h"

#include <algorithm>

namespace platform::gl {

RenderTarget::~RenderTarget() {
  if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
  if (colour_ != 0) glDeleteRenderbuffers(1, &colour_);
  if (depthStencil_ != 0) glDeleteRenderbuffers(1, &depthStencil_);
}

RenderTarget::RenderTarget(RenderTarget&& other) noexcept
    : framebuffer_(std::exchange(other.framebuffer_, 0)),
      colour_(std::exchange(other.colour_, 0)),
      depthStencil_(std::exchange(other.depthStencil_, 0)),
      width_(other.width_),
      height_(other.height_) {}

RenderTarget& RenderTarget::operator=(RenderTarget&& other) noexcept {
  if (this != &other) {
    // Moving the current names into `old` frees them when the block ends, after this object has
    // taken the other's names.
    RenderTarget old(std::move(*this));
    framebuffer_ = std::exchange(other.framebuffer_, 0);
    colour_ = std::exchange(other.colour_, 0);
    depthStencil_ = std::exchange(other.depthStencil_, 0);
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

RenderTarget RenderTarget::make(int width, int height) {
  RenderTarget target;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  // Sizes outside 1..GL_MAX_RENDERBUFFER_SIZE give a target with no names, before any GL object is
  // made.
  if (width < 1 || height < 1 || width > maxSize || height > maxSize) return target;
  while (glGetError() != GL_NO_ERROR) {
  }
  target.width_ = width;
  target.height_ = height;
  glGenRenderbuffers(1, &target.colour_);
  glBindRenderbuffer(GL_RENDERBUFFER, target.colour_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenRenderbuffers(1, &target.depthStencil_);
  glBindRenderbuffer(GL_RENDERBUFFER, target.depthStencil_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &target.framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, target.colour_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depthStencil_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Either an incomplete framebuffer or an error raised while allocating gives an empty target.
  if (!complete || glGetError() != GL_NO_ERROR) return RenderTarget();  // `target` frees its names
  return target;
}

// With height_ = 600 and viewportHeight = 400, the viewport starts at y = 200 and covers rows
// 200–599 from the bottom, which become rows 0–399 once read turns the image over.
void RenderTarget::beginPass(const float rgba[4], int viewportWidth, int viewportHeight) const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  // A scissor or write masks left by earlier draws would limit glClear, so they are reset before
  // clearing.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // GL counts rows from the bottom; the read-back turns the image over, so the viewport sits
  // against the top edge as the reader sees it.
  glViewport(0, height_ - viewportHeight, viewportWidth, viewportHeight);
}

void RenderTarget::endPass() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

// `out` must hold width × height × 4 bytes. Pack alignment 1 and row length 0 make each row
// exactly width × 4 bytes long.
void RenderTarget::read(uint8_t* out) const {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL reads rows from the bottom up; turn them over in place.
  const size_t row = static_cast<size_t>(width_) * 4;
  // Swaps rows from both ends inward. With height 5, rows 0↔4 and 1↔3 swap and row 2 stays in
  // place.
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = out + static_cast<size_t>(top) * row;
    std::swap_ranges(a, a + row, out + static_cast<size_t>(bottom) * row);
  }
}

}  // namespace platform::gl
