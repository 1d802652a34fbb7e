/*
 * Compiles a vertex and a fragment shader, links them into a move-only Program that owns its GL
 * name, and sets uniforms on it. On any failure build returns a Program holding no name, and
 * writes the driver's message into `log` when one is given.
 */
#include "platform/gl/program.h"

#include "platform/gl/gl_api.h"

namespace platform::gl {

namespace {

// Returns the shader name, or 0 after deleting the shader when it fails to compile. The info log
// is cut to 1023 characters plus its terminator.
GLuint compile(GLenum stage, const char* source, std::string* log) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  if (log != nullptr) {
    char text[1024] = {};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    *log = text;
  }
  glDeleteShader(shader);
  return 0;
}

}  // namespace

Program::~Program() {
  if (id_ != 0) glDeleteProgram(id_);
}

Program& Program::operator=(Program&& other) noexcept {
  if (this != &other) {
    if (id_ != 0) glDeleteProgram(id_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

Program Program::build(const char* vertexSource, const char* fragmentSource,
                       const std::vector<const char*>& attributes, std::string* log) {
  Program program;
  GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, log);
  if (vertex == 0) return program;
  GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (fragment == 0) {
    glDeleteShader(vertex);
    return program;
  }
  GLuint id = glCreateProgram();
  glAttachShader(id, vertex);
  glAttachShader(id, fragment);
  // Attribute i is bound to location i before linking, which matches the locations
  // VertexArray::make enables.
  for (size_t i = 0; i < attributes.size(); ++i) glBindAttribLocation(id, static_cast<GLuint>(i), attributes[i]);
  glLinkProgram(id);
  // Deleting the shaders once they are linked only flags them, and they are freed together with
  // the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(id, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (log != nullptr) {
      char text[1024] = {};
      glGetProgramInfoLog(id, sizeof text, nullptr, text);
      *log = text;
    }
    glDeleteProgram(id);
    return program;
  }
  program.id_ = id;
  return program;
}

void Program::use() const { glUseProgram(id_); }

// Gives -1 for a name that is absent or optimised away, and GL ignores uniform calls made at -1.
int Program::uniformLocation(const char* name) const { return glGetUniformLocation(id_, name); }

// Applies to the program in use, so use() must come first. The matrix is read column by column,
// since transpose is false.
void Program::setMatrix(int location, const float matrix[16]) const {
  glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}

void Program::setInt(int location, int value) const { glUniform1i(location, value); }

}  // namespace platform::gl
