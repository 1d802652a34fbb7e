#pragma once
// Vertex and index buffers and the vertex array that reads them. Call with the owning context
// current.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform::gl {

class Buffer {
 public:
  enum class Kind { Vertex, Index };
  enum class Usage { Stream, Immutable };

  Buffer() = default;
  ~Buffer();
  Buffer(Buffer&& other) noexcept
      : id_(std::exchange(other.id_, 0)), kind_(other.kind_), size_(std::exchange(other.size_, 0)) {}
  Buffer& operator=(Buffer&& other) noexcept;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // A buffer of `size` bytes, filled from `data` when given. Empty (false) when GL is out of
  // memory.
  static Buffer make(Kind kind, Usage usage, size_t size, const void* data);

  explicit operator bool() const { return id_ != 0; }
  uint32_t id() const { return id_; }
  size_t size() const { return size_; }
  // Replaces the first `size` bytes of a stream buffer, orphaning the old storage so that the
  // GPU never waits for the previous frame's draws.
  void update(const void* data, size_t size);

 private:
  uint32_t id_ = 0;
  Kind kind_ = Kind::Vertex;
  size_t size_ = 0;
};

// One float vertex attribute: `components` floats at `offset` bytes into each vertex.
struct FloatAttribute {
  int components = 0;
  size_t offset = 0;
};

class VertexArray {
 public:
  VertexArray() = default;
  ~VertexArray();
  VertexArray(VertexArray&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  VertexArray& operator=(VertexArray&& other) noexcept;
  VertexArray(const VertexArray&) = delete;
  VertexArray& operator=(const VertexArray&) = delete;

  // Records the vertex buffer with the attributes at locations 0, 1, ... and the index buffer.
  static VertexArray make(const Buffer& vertices, size_t stride,
                          const std::vector<FloatAttribute>& attributes, const Buffer& indices);
  explicit operator bool() const { return id_ != 0; }
  void bind() const;
  static void unbind();

 private:
  uint32_t id_ = 0;
};

// The sprite vertex: position at 0, texture coordinate at 8, colour at 16; 32 bytes.
inline std::vector<FloatAttribute> spriteVertexLayout() { return {{2, 0}, {2, 8}, {4, 16}}; }
constexpr size_t kSpriteVertexStride = 32;

// Draws `count` 32-bit indices as triangles, starting at index `first`.
void drawTriangles(size_t first, size_t count);

}  // namespace platform::gl
