// 2D frames on the main thread while another thread draws with its own GLX context on the X
// display (as the 3D engine's driver thread does): neither disturbs the other, and the 2D
// context is current only while the 2D engine works.
// gtest comes before the X headers, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "c2d.h"
#include "renderer.h"
#include "tables.h"

#include <EGL/egl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace {

// Clears a GLX pbuffer to green and reads it back, `frames` times; answers the failures.
int glxThread(std::atomic<bool>& ready, int frames) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return -1;
  const int attributes[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT,
                            GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
  if (configs == nullptr || count < 1) return -2;
  const int size[] = {GLX_PBUFFER_WIDTH, 8, GLX_PBUFFER_HEIGHT, 8, None};
  GLXPbuffer pbuffer = glXCreatePbuffer(display, configs[0], size);
  GLXContext context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
  XFree(configs);
  if (context == nullptr || !glXMakeContextCurrent(display, pbuffer, pbuffer, context)) return -3;
  ready = true;
  int failures = 0;
  for (int i = 0; i < frames; ++i) {
    const float shade = static_cast<float>(i % 2);
    glClearColor(0, 1, shade, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    if (pixel[0] != 0 || pixel[1] != 255 || pixel[2] != static_cast<unsigned char>(shade * 255)) ++failures;
  }
  glXMakeContextCurrent(display, None, None, nullptr);
  glXDestroyContext(display, context);
  glXDestroyPbuffer(display, pbuffer);
  XCloseDisplay(display);
  return failures;
}

TEST(Render2DBesideGLX, FramesStayRightWhileAGLXContextDrawsOnAnotherThread) {
  ASSERT_NE(XInitThreads(), 0);
  engine2d::resetTables();
  ASSERT_TRUE(c2dGLAvailable());
  c2dInitGL();
  c2dSetViewport(64, 64);
  c2dSetClearColor(0, 0, 0, 1);
  const int32_t target = c2dCreateTarget(64, 64);
  ASSERT_NE(target, 0);
  const Scene2DId scene = c2dCreateScene();
  c2dOpenScene(scene);
  const uint8_t red[] = {255, 0, 0, 255};
  const Entity2DId e = c2dCreateEntity();
  c2dSetSprite(e, c2dCreateTextureFromRGBA(red, 1, 1));
  c2dSetSpriteSize(e, 16, 16);
  c2dAddEntityToScene(scene, e);

  std::atomic<bool> ready{false};
  int glxFailures = 0;
  std::thread other([&] { glxFailures = glxThread(ready, 400); });
  while (!ready && glxFailures == 0) std::this_thread::yield();

  std::vector<uint8_t> pixels(64 * 64 * 4);
  int failures = 0;
  for (int i = 0; i < 100; ++i) {
    c2dSetPosition(e, static_cast<float>(i % 3) * 10 - 10, 0);
    c2dRenderGL(target, 1000 + 16.0 * i);
    ASSERT_TRUE(c2dReadTarget(target, pixels.data(), static_cast<int64_t>(pixels.size())));
    const size_t centre = (32 * 64 + static_cast<size_t>(32 + (i % 3) * 10 - 10)) * 4;
    const size_t corner = 0;
    if (pixels[centre] != 255 || pixels[centre + 1] != 0 || pixels[corner] != 0) ++failures;
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << "the 2D context is let go after each call";
  }
  other.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(glxFailures, 0) << "negative: the GLX context could not be made";
  c2dDestroyTarget(target);
}

}  // namespace
