/*
 * Move-only owners of GL buffer and vertex array names, each deleting its name on destruction or
 * when another is moved over it. Buffer::make allocates storage once and update rewrites its
 * contents. VertexArray::make records a vertex buffer's float attribute layout together with an
 * index buffer, so a draw needs only bind() and drawTriangles(). Every fill goes through the array
 * target, so the element binding of whichever vertex array is bound stays as it was.
 */
#include "platform/gl/buffers.h"

#include "platform/gl/gl_api.h"

namespace platform::gl {

Buffer::~Buffer() {
  if (id_ != 0) glDeleteBuffers(1, &id_);
}

// The old name is deleted before the other's is taken. The source's id_ and size_ are zeroed so
// that its destructor deletes nothing.
Buffer& Buffer::operator=(Buffer&& other) noexcept {
  if (this != &other) {
    if (id_ != 0) glDeleteBuffers(1, &id_);
    id_ = std::exchange(other.id_, 0);
    kind_ = other.kind_;
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

Buffer Buffer::make(Kind kind, Usage usage, size_t size, const void* data) {
  Buffer buffer;
  // Drains errors left by earlier calls, so the check after the upload sees only this allocation's
  // errors.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint id = 0;
  glGenBuffers(1, &id);
  // Index buffers are bound through a vertex array; bind to the array target to fill it so that
  // no vertex array's state changes here.
  glBindBuffer(GL_ARRAY_BUFFER, id);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), data,
               usage == Usage::Stream ? GL_STREAM_DRAW : GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // On a failed allocation the name is deleted, and the caller gets the default-constructed
  // buffer.
  if (glGetError() != GL_NO_ERROR) {
    glDeleteBuffers(1, &id);
    return buffer;
  }
  buffer.id_ = id;
  buffer.kind_ = kind;
  buffer.size_ = size;
  return buffer;
}

void Buffer::update(const void* data, size_t size) {
  // A write larger than the size given to make is dropped without notice, for example 512 bytes
  // into a 256-byte buffer.
  if (id_ == 0 || size > size_) return;
  // Bound to the array target whatever its kind, so no vertex array's index binding changes.
  const GLenum bindTarget = GL_ARRAY_BUFFER;
  glBindBuffer(bindTarget, id_);
  // Reallocating the whole size_ with no data before the partial upload lets the driver hand out
  // fresh storage instead of waiting for draws that still read the old contents. Bytes past `size`
  // are left undefined.
  glBufferData(bindTarget, static_cast<GLsizeiptr>(size_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(bindTarget, 0, static_cast<GLsizeiptr>(size), data);
  glBindBuffer(bindTarget, 0);
}

VertexArray::~VertexArray() {
  if (id_ != 0) glDeleteVertexArrays(1, &id_);
}

VertexArray& VertexArray::operator=(VertexArray&& other) noexcept {
  if (this != &other) {
    if (id_ != 0) glDeleteVertexArrays(1, &id_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

VertexArray VertexArray::make(const Buffer& vertices, size_t stride,
                              const std::vector<FloatAttribute>& attributes, const Buffer& indices) {
  VertexArray array;
  glGenVertexArrays(1, &array.id_);
  glBindVertexArray(array.id_);
  glBindBuffer(GL_ARRAY_BUFFER, vertices.id());
  // Attribute i gets location i, the location Program::build binds to the i-th attribute name. The
  // offset is in bytes within each stride.
  for (size_t i = 0; i < attributes.size(); ++i) {
    const auto location = static_cast<GLuint>(i);
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, attributes[i].components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(attributes[i].offset));
  }
  // The element binding is stored in the vertex array, so it has to be set while the array is
  // bound. Unbinding the array target afterwards leaves the recorded attribute pointers unchanged.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.id());
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return array;
}

void VertexArray::bind() const { glBindVertexArray(id_); }

void VertexArray::unbind() { glBindVertexArray(0); }

void drawTriangles(size_t first, size_t count) {
  // `first` counts 32-bit indices and becomes a byte offset, so first = 6 reads from byte 24 of
  // the bound index buffer.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(first * sizeof(uint32_t)));
}

}  // namespace platform::gl
