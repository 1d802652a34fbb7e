/*
 * Creates an off-screen OpenGL 3.3 core context through EGL. Unless one path is forced, it tries
 * Mesa's surfaceless platform, then each EGL device, then the default display with a 1×1 pbuffer.
 * Each path that yields no context adds "name: reason" to the text given back to the caller. A
 * Context owns its EGL context and surface. CurrentScope makes a context current for a block and
 * afterwards restores the context, surfaces and client API that were current before, and create
 * reads its GL limits inside such a scope.
 */
#include "platform/gl/context.h"

#include "lazy/vantrel_lazy_gl.h"
#include "platform/gl/gl_api.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <vector>

namespace platform::gl {

namespace {

// Mesa's surfaceless platform; the enum lives in eglext.h only in newer headers.
#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

// Matches whole space-separated names only, so "EGL_EXT_platform" does not match
// "EGL_EXT_platform_base". A null list holds no extensions.
bool hasExtension(const char* list, std::string_view name) {
  if (list == nullptr) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const size_t space = rest.find(' ');
    if (rest.substr(0, space) == name) return true;
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return false;
}

// Looks up eglGetPlatformDisplayEXT at run time and gives EGL_NO_DISPLAY when either the client
// extension or the entry point is missing.
EGLDisplay platformDisplay(EGLenum platform, void* native) {
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!hasExtension(clientExtensions, "EGL_EXT_platform_base")) return EGL_NO_DISPLAY;
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) return EGL_NO_DISPLAY;
  return getPlatformDisplay(platform, native, nullptr);
}

// `why` must not be null. A reason is written only when the path gives no display, and entries
// equal to EGL_NO_DISPLAY are removed before return.
std::vector<EGLDisplay> candidateDisplays(ContextPath path, std::string* why) {
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  std::vector<EGLDisplay> displays;
  switch (path) {
    case ContextPath::Surfaceless:
      if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        *why = "no EGL_MESA_platform_surfaceless";
        break;
      }
      displays.push_back(platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY));
      break;
    case ContextPath::Device: {
      if (!hasExtension(clientExtensions, "EGL_EXT_platform_device")) {
        *why = "no EGL_EXT_platform_device";
        break;
      }
      auto queryDevices =
          reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
      EGLint count = 0;
      // The first call, made with no array, asks only for the number of devices. The second call
      // fills the array and may lower count.
      if (queryDevices == nullptr || queryDevices(0, nullptr, &count) != EGL_TRUE || count <= 0) {
        *why = "no EGL device";
        break;
      }
      std::vector<EGLDeviceEXT> devices(static_cast<size_t>(count));
      if (queryDevices(count, devices.data(), &count) != EGL_TRUE) count = 0;
      for (EGLint i = 0; i < count; ++i) displays.push_back(platformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[static_cast<size_t>(i)]));
      break;
    }
    case ContextPath::Default:
      displays.push_back(eglGetDisplay(EGL_DEFAULT_DISPLAY));
      break;
    case ContextPath::None:
      break;
  }
  std::erase(displays, EGL_NO_DISPLAY);
  // A reason already in `why` is kept, such as the one the caller sets for None.
  if (displays.empty() && why->empty()) *why = "no EGL display";
  return displays;
}

}  // namespace

// Matches the exact names contextPathName returns, for example "device". Any other text yields
// nullopt.
std::optional<ContextPath> parseContextPath(std::string_view text) {
  for (ContextPath path : {ContextPath::Surfaceless, ContextPath::Device, ContextPath::Default, ContextPath::None}) {
    if (text == contextPathName(path)) return path;
  }
  return std::nullopt;
}

const char* contextPathName(ContextPath path) {
  switch (path) {
    case ContextPath::Surfaceless: return "surfaceless";
    case ContextPath::Device: return "device";
    case ContextPath::Default: return "default";
    case ContextPath::None: return "none";
  }
  // Reached only for a value outside the four enumerators.
  return "none";
}

std::unique_ptr<Context> Context::create(std::optional<ContextPath> forced, std::string* whyNot) {
  // EGL and GL are loaded on first use: a machine without them gets no context, not an abort.
  if (std::string error; !vantrel_lazy_load(vantrel_lazy_gl_group, &error)) {
    if (whyNot != nullptr) *whyNot = error;
    return nullptr;
  }
  std::string reasons;
  std::vector<ContextPath> paths;
  // A forced path is the only one tried, which is how None turns GL off. Without one, the three
  // real paths are tried in order.
  if (forced) {
    paths.push_back(*forced);
  } else {
    paths = {ContextPath::Surfaceless, ContextPath::Device, ContextPath::Default};
  }
  for (ContextPath path : paths) {
    std::string why;
    if (path == ContextPath::None) {
      why = "GL turned off";
    }
    for (EGLDisplay display : candidateDisplays(path, &why)) {
      EGLint major = 0;
      EGLint minor = 0;
      if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        why = "eglInitialize failed";
        continue;
      }
      if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        why = "no desktop OpenGL";
        continue;
      }
      // Only the default display gets a pbuffer surface. Surfaceless and device displays run the
      // context with no surface.
      const bool pbuffer = path == ContextPath::Default;
      const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                         EGL_SURFACE_TYPE, pbuffer ? EGL_PBUFFER_BIT : 0,
                                         EGL_NONE};
      EGLConfig config = nullptr;
      EGLint configs = 0;
      // With no matching config, a path without a pbuffer can still go on config-less if the
      // display offers EGL_KHR_no_config_context.
      if (eglChooseConfig(display, configAttributes, &config, 1, &configs) != EGL_TRUE || configs < 1) {
        config = nullptr;
        const char* displayExtensions = eglQueryString(display, EGL_EXTENSIONS);
        if (pbuffer || !hasExtension(displayExtensions, "EGL_KHR_no_config_context")) {
          why = "no OpenGL config";
          continue;
        }
      }
      const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3,
                                          EGL_CONTEXT_MINOR_VERSION, 3,
                                          EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                          EGL_NONE};
      // A driver that offers only older or compatibility contexts fails here, and the next display
      // is tried.
      EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
      if (context == EGL_NO_CONTEXT) {
        why = "no OpenGL 3.3 core context";
        continue;
      }
      EGLSurface surface = EGL_NO_SURFACE;
      if (pbuffer) {
        const EGLint surfaceAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        if (surface == EGL_NO_SURFACE) {
          eglDestroyContext(display, context);
          why = "no pbuffer surface";
          continue;
        }
      }
      std::unique_ptr<Context> made(new Context());
      made->path_ = path;
      made->display_ = display;
      made->context_ = context;
      made->surface_ = surface;
      {
        // Making the context current proves that it works and lets the limits below be read. When
        // the scope ends, the previous current context is back, so the calling thread's binding is
        // as it was before create.
        CurrentScope scope(*made);
        if (!scope.ok()) {
          why = "eglMakeCurrent failed";
          continue;  // the destructor frees what was made
        }
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        made->maxTextureSize_ = maxSize;
        const GLubyte* renderer = glGetString(GL_RENDERER);
        made->renderer_ = renderer != nullptr ? reinterpret_cast<const char*>(renderer) : "";
      }
      return made;
    }
    // Reached when every display of the path failed, and only the last display's reason is kept,
    // giving for example "surfaceless: no EGL_MESA_platform_surfaceless; device: no EGL device".
    if (!reasons.empty()) reasons += "; ";
    reasons += std::string(contextPathName(path)) + ": " + why;
  }
  if (whyNot != nullptr) *whyNot = reasons;
  return nullptr;
}

Context::~Context() {
  // The display stays initialised: other contexts of the process may use the same one.
  if (display_ == nullptr) return;
  // The context is released first if it is current on the calling thread, and only then are the
  // surface and context destroyed.
  if (eglGetCurrentContext() == context_) {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  if (surface_ != nullptr) eglDestroySurface(display_, surface_);
  if (context_ != nullptr) eglDestroyContext(display_, context_);
}

bool Context::makeCurrent() const {
  return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

CurrentScope::CurrentScope(const Context& context) {
  previousApi_ = eglQueryAPI();
  previousDisplay_ = eglGetCurrentDisplay();
  previousContext_ = eglGetCurrentContext();
  previousDraw_ = eglGetCurrentSurface(EGL_DRAW);
  previousRead_ = eglGetCurrentSurface(EGL_READ);
  eglBindAPI(EGL_OPENGL_API);
  // When the context is already current, nothing is switched and ok_ is true.
  ok_ = previousContext_ == context.context_ || context.makeCurrent();
}

CurrentScope::~CurrentScope() {
  EGLDisplay current = eglGetCurrentDisplay();
  // Restores only when the block left a different context current. If no context was current
  // before, the one current now is released on its display.
  if (previousContext_ != eglGetCurrentContext()) {
    if (previousContext_ != EGL_NO_CONTEXT) {
      eglMakeCurrent(previousDisplay_, previousDraw_, previousRead_, previousContext_);
    } else if (current != EGL_NO_DISPLAY) {
      eglMakeCurrent(current, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
  }
  // The client API is always put back, since the constructor bound the OpenGL API.
  eglBindAPI(previousApi_);
}

}  // namespace platform::gl
