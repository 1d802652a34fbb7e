/*
 * Owns GL texture and sampler names. Texture holds a single-level RGBA8 image with its size, and
 * Sampler holds filtering and edge clamping. Both are bound to unit 0 for drawing, and a make that
 * is refused or fails gives an object with no name.
 */
#include "platform/gl/texture.h"

#include "platform/gl/gl_api.h"

namespace platform::gl {

// destroyTexture skips 0, so an empty or moved-from texture deletes nothing.
Texture::~Texture() { destroyTexture(id_); }

Texture& Texture::operator=(Texture&& other) noexcept {
  if (this != &other) {
    destroyTexture(id_);
    id_ = std::exchange(other.id_, 0);
    width_ = other.width_;
    height_ = other.height_;
  }
  return *this;
}

Texture Texture::make(int width, int height, const void* rgba) {
  Texture texture;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  // Sizes outside 1..GL_MAX_TEXTURE_SIZE are refused before any texture is created.
  if (width < 1 || height < 1 || width > maxSize || height > maxSize) return texture;
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  // With a single level the texture is complete without mipmaps, and a sampler bound to the unit
  // overrides these filters at draw time.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Pixels are taken tightly packed, width × 4 bytes per row, whatever an earlier caller left in
  // the unpack state.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &id);
    return texture;
  }
  texture.id_ = id;
  texture.width_ = width;
  texture.height_ = height;
  return texture;
}

void destroyTexture(uint32_t id) {
  if (id != 0) glDeleteTextures(1, &id);
}

void bindTexture(uint32_t id) {
  // Always texture unit 0, the unit where Sampler::bind puts its sampler.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, id);
}

Sampler::~Sampler() {
  if (id_ != 0) glDeleteSamplers(1, &id_);
}

Sampler& Sampler::operator=(Sampler&& other) noexcept {
  if (this != &other) {
    if (id_ != 0) glDeleteSamplers(1, &id_);
    id_ = std::exchange(other.id_, 0);
    linear_ = other.linear_;
  }
  return *this;
}

Sampler Sampler::make(bool linear) {
  Sampler sampler;
  // Every wrap direction is clamped, so linear filtering at an edge never blends in texels from
  // the opposite side.
  glGenSamplers(1, &sampler.id_);
  const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
  glSamplerParameteri(sampler.id_, GL_TEXTURE_MIN_FILTER, filter);
  glSamplerParameteri(sampler.id_, GL_TEXTURE_MAG_FILTER, filter);
  glSamplerParameteri(sampler.id_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler.id_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(sampler.id_, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  sampler.linear_ = linear;
  return sampler;
}

void Sampler::bind() const { glBindSampler(0, id_); }

}  // namespace platform::gl
