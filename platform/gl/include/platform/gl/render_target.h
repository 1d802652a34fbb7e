#pragma once
// An offscreen render target: an RGBA8 colour attachment and a depth-stencil attachment. Call
// with the owning context current.

#include <cstdint>
#include <utility>

namespace platform::gl {

class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget();
  RenderTarget(RenderTarget&& other) noexcept;
  RenderTarget& operator=(RenderTarget&& other) noexcept;
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Empty (false) for a size the context cannot hold or when GL is out of memory.
  static RenderTarget make(int width, int height);

  explicit operator bool() const { return framebuffer_ != 0; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Begins a pass: binds the target, clears colour to `rgba` and depth and stencil to 1 and 0,
  // and sets the viewport to `viewportWidth` × `viewportHeight` pixels at the target's top-left
  // corner (as the read-back sees it).
  void beginPass(const float rgba[4], int viewportWidth, int viewportHeight) const;
  static void endPass();

  // Reads the colour attachment as RGBA8, top row first, into width × height × 4 bytes.
  void read(uint8_t* out) const;

 private:
  uint32_t framebuffer_ = 0;
  uint32_t colour_ = 0;
  uint32_t depthStencil_ = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace platform::gl
