#pragma once
// RGBA8 textures (one level, rows from the top at texture coordinate v = 0) and the sampler that
// reads them. Call with the owning context current.

#include <cstdint>
#include <utility>

namespace platform::gl {

class Texture {
 public:
  Texture() = default;
  ~Texture();
  Texture(Texture&& other) noexcept
      : id_(std::exchange(other.id_, 0)), width_(other.width_), height_(other.height_) {}
  Texture& operator=(Texture&& other) noexcept;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // A texture of straight RGBA8 pixels, width × height × 4 bytes, top row first (null pixels
  // leave it undefined). Empty (false) for a size the context cannot hold or when GL is out of
  // memory.
  static Texture make(int width, int height, const void* rgba);

  explicit operator bool() const { return id_ != 0; }
  uint32_t id() const { return id_; }
  // Gives up ownership: the caller deletes the GL name with destroyTexture.
  uint32_t release() { return std::exchange(id_, 0); }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  uint32_t id_ = 0;
  int width_ = 0;
  int height_ = 0;
};

void destroyTexture(uint32_t id);
// Binds a texture name to texture unit 0.
void bindTexture(uint32_t id);

// Nearest or linear filtering, clamped to the edge in every direction, no mipmaps.
class Sampler {
 public:
  Sampler() = default;
  ~Sampler();
  Sampler(Sampler&& other) noexcept : id_(std::exchange(other.id_, 0)), linear_(other.linear_) {}
  Sampler& operator=(Sampler&& other) noexcept;
  Sampler(const Sampler&) = delete;
  Sampler& operator=(const Sampler&) = delete;

  static Sampler make(bool linear);
  explicit operator bool() const { return id_ != 0; }
  bool linear() const { return linear_; }
  // Binds it to texture unit 0.
  void bind() const;

 private:
  uint32_t id_ = 0;
  bool linear_ = false;
};

}  // namespace platform::gl
