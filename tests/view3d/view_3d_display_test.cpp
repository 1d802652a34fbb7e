// The 3D view over the real 3D layer on Filament's OpenGL backend (X display): the sky of an open
// scene read back into the view's frame and into captures, top row first.
#include "engine_test_world.h"

#include "creator3d.h"
#include "platform/view/png.h"
#include "ui/creator_ui_store.h"
#include "viewer/zoduvor_izodar.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

// Each test starts with one open scene whose sky is 0x336699 and whose camera is attached to AR;
// TearDown closes that scene. The ASSERT in SetUp ends the test early if no engine was made.
class View3DDisplay : public EngineTestWorld {
 protected:
  void SetUp() override {
    EngineTestWorld::SetUp();
    eval("var c = _creator; c.createEngine(['capture']);"
         "var scene = c.createScene(); var camera = c.createEntity();"
         "c.attachCameraToAR(scene, camera); c.setSkybox(scene, 0x336699); c.openScene(scene);");
    ASSERT_TRUE(creator3d::hasEngine());
  }
  void TearDown() override {
    eval("c.closeScene();");
    EngineTestWorld::TearDown();
  }

  // readPng reads from a path, so the bytes go through a temporary file. Any failure answers an
  // empty image, which the size checks then reject.
  static pv::Image decode(const std::vector<uint8_t>& png) {
    char path[] = "/tmp/vantrel-capture-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return {};
    const bool written = write(fd, png.data(), png.size()) == static_cast<ssize_t>(png.size());
    close(fd);
    pv::Image image = written ? pv::readPng(path) : pv::Image();
    std::remove(path);
    return image;
  }

  // Each channel may differ by up to 2 from the expected value.
  static bool near(pv::Image::Pixel p, int r, int g, int b) {
    return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
  }
};

TEST_F(View3DDisplay, TheSkyShowsInTheFrameAndInACaptureTopRowFirst) {
  auto root = pv::View::make(pv::Rect(0, 0, 64, 32));
  auto view = std::make_shared<ZoduvorIZOdar>(*engine, false);
  // A ratio of 2 makes the 64x32 frame a 128x64 drawable.
  view->setPixelRatio(2);
  view->setFrame(root->bounds());
  root->addSubview(view);
  EXPECT_EQ(view->drawableWidth(), 128u);
  EXPECT_EQ(view->drawableHeight(), 64u);

  std::optional<std::vector<uint8_t>> captured;
  bool answered = false;
  view->setCaptureImageCallback([&](std::optional<std::vector<uint8_t>> png) {
    answered = true;
    captured = std::move(png);
  });
  // Only the lower half of the drawable is drawn (the viewport's origin is at the bottom left): the
  // upper half keeps the clear colour.
  creator3d::setViewport(128, 32);
  int64_t time = view->madeAtMs();
  ZoduvorIZOdar::FrameResult result = ZoduvorIZOdar::FrameResult::Refused;
  // This draws up to 200 frames 16 ms apart, starting from the view's creation time, until one is
  // Drawn.
  for (int i = 0; i < 200 && result != ZoduvorIZOdar::FrameResult::Drawn; ++i) result = view->drawFrame(time += 16);
  ASSERT_EQ(result, ZoduvorIZOdar::FrameResult::Drawn);
  creator3d::finishPendingWork();
  ASSERT_EQ(view->pendingReadBacks(), 0);
  EXPECT_FALSE(answered);  // the bytes landed inside the engine: the answer comes on a later turn
  // The default GLib context is iterated until nothing is dispatched, which delivers the capture
  // answer.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  ASSERT_TRUE(answered);
  ASSERT_TRUE(captured.has_value());

  const pv::Image png = decode(*captured);
  ASSERT_EQ(png.width(), 128);
  ASSERT_EQ(png.height(), 64);
  // PNG row 0 is the top, so the viewport's 32 bottom rows are PNG rows 32 to 63: row 60 and row
  // 32 are sky, and row 31 is not.
  EXPECT_TRUE(near(png.pixel(64, 60), 0x33, 0x66, 0x99)) << "bottom rows hold the sky";
  EXPECT_TRUE(near(png.pixel(64, 32), 0x33, 0x66, 0x99)) << "the drawn half ends at the middle";
  EXPECT_TRUE(near(png.pixel(64, 31), 0, 0, 0)) << "top rows hold the clear colour";
  EXPECT_TRUE(near(png.pixel(64, 0), 0, 0, 0));

  const pv::Image& shown = view->image();
  ASSERT_EQ(shown.width(), 128);
  EXPECT_TRUE(near(shown.pixel(5, 60), 0x33, 0x66, 0x99));
  EXPECT_EQ(shown.pixel(5, 3), (pv::Image::Pixel{0, 0, 0, 255}));  // shown opaque
}

TEST_F(View3DDisplay, AViewMadeFramebufferOnlyCapturesNothing) {
  auto root = pv::View::make(pv::Rect(0, 0, 16, 16));
  // With true, the view is framebuffer-only: the single capture answer it gives carries no bytes.
  auto view = std::make_shared<ZoduvorIZOdar>(*engine, true);
  view->setFrame(root->bounds());
  root->addSubview(view);
  int answers = 0;
  bool gotBytes = false;
  view->setCaptureImageCallback([&](std::optional<std::vector<uint8_t>> png) {
    ++answers;
    gotBytes = png.has_value();
  });
  int64_t time = view->madeAtMs();
  // Each frame is followed by draining the main loop, so the loop stops as soon as the answer
  // arrives.
  for (int i = 0; i < 200 && answers == 0; ++i) {
    view->drawFrame(time += 16);
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  creator3d::finishPendingWork();
  EXPECT_EQ(answers, 1);
  EXPECT_FALSE(gotBytes);
}

}  // namespace
}  // namespace vantrel::testing
