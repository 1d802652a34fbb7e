#pragma once
// A linked GLSL 330 core program. Call with the owning context current.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::gl {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(Program&& other) noexcept : id_(std::exchange(other.id_, 0)) {}
  Program& operator=(Program&& other) noexcept;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Compiles and links; attribute i of `attributes` is bound to location i. An empty program
  // (false) when it fails; `log` then holds the compiler's or linker's words.
  static Program build(const char* vertexSource, const char* fragmentSource,
                       const std::vector<const char*>& attributes, std::string* log);

  explicit operator bool() const { return id_ != 0; }
  uint32_t id() const { return id_; }
  void use() const;
  int uniformLocation(const char* name) const;
  // A column-major 4x4 matrix.
  void setMatrix(int location, const float matrix[16]) const;
  void setInt(int location, int value) const;

 private:
  uint32_t id_ = 0;
};

}  // namespace platform::gl
