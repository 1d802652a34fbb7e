#pragma once
// An OpenGL 3.3 core context on EGL that needs no display. Paths, tried in this order:
//   surfaceless - Mesa's surfaceless platform, no window system at all;
//   device      - EGL's device platform (a render node or the software device);
//   default     - the default EGL display with a 1x1 pbuffer surface.
// The context is made current only around our own GL work (CurrentScope), on one thread, and
// shares nothing with any other context.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::gl {

enum class ContextPath { Surfaceless, Device, Default, None };

// "surfaceless", "device", "default" or "none"; nullopt for anything else.
std::optional<ContextPath> parseContextPath(std::string_view text);
const char* contextPathName(ContextPath path);

class Context {
 public:
  // Tries every path in order, or only `forced` when given (None gives no context). Null when no
  // path works; `whyNot` then says why.
  static std::unique_ptr<Context> create(std::optional<ContextPath> forced, std::string* whyNot);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  ContextPath path() const { return path_; }
  // GL_MAX_TEXTURE_SIZE, read when the context was made.
  int maxTextureSize() const { return maxTextureSize_; }
  const std::string& renderer() const { return renderer_; }

 private:
  friend class CurrentScope;
  Context() = default;
  bool makeCurrent() const;

  ContextPath path_ = ContextPath::None;
  void* display_ = nullptr;  // EGLDisplay
  void* context_ = nullptr;  // EGLContext
  void* surface_ = nullptr;  // EGLSurface, the 1x1 pbuffer of the default path
  bool ownsDisplay_ = false;
  int maxTextureSize_ = 0;
  std::string renderer_;
};

// Makes the context current on this thread for the scope's life, then puts back whatever EGL
// context was current before (usually none). Nests.
class CurrentScope {
 public:
  explicit CurrentScope(const Context& context);
  ~CurrentScope();
  CurrentScope(const CurrentScope&) = delete;
  CurrentScope& operator=(const CurrentScope&) = delete;
  bool ok() const { return ok_; }

 private:
  void* previousDisplay_ = nullptr;
  void* previousContext_ = nullptr;
  void* previousDraw_ = nullptr;
  void* previousRead_ = nullptr;
  unsigned previousApi_ = 0;
  bool ok_ = false;
};

}  // namespace platform::gl
