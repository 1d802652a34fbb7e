// Surface ids, sizes, snapshots and destruction.

#include "canvas_test_support.h"

#include <limits>

namespace vantrel::canvas::testing {
namespace {

// The counter starts at 1 and is consumed only by rasterize with id 0 and by snapshot. A nonzero
// id draws into that id without taking a number. So after 1 and 2 are issued, nextId is 3,
// snapshot(2) takes 3, and the failed snapshot of 5 leaves nextId at 4.
TEST(CanvasSurfaces, IdsComeFromOneCounter) {
  Canvas canvas;
  Stream empty;
  EXPECT_EQ(canvas.rasterize(0, 10, 10, 1, empty.view()), 1);
  EXPECT_EQ(canvas.rasterize(0, 10, 10, 1, empty.view()), 2);
  EXPECT_EQ(canvas.rasterize(1, 10, 10, 1, empty.view()), 1);
  EXPECT_EQ(canvas.rasterize(7, 10, 10, 1, empty.view()), 7);
  EXPECT_EQ(canvas.surfaces().nextId(), 3);
  EXPECT_EQ(canvas.snapshot(2), 3);
  EXPECT_EQ(canvas.snapshot(5), 0);  // unknown: no id issued
  EXPECT_EQ(canvas.surfaces().nextId(), 4);
}

// Surface 1 is painted red, then redrawn from an empty stream. A clear centre pixel shows that a
// redraw replaces the old content rather than painting over it.
TEST(CanvasSurfaces, RedrawingAnIdStartsFromTransparent) {
  Canvas canvas;
  Stream red;
  red.fillStyle("red").fillRect(0, 0, 10, 10);
  ASSERT_EQ(canvas.rasterize(0, 10, 10, 1, red.view()), 1);
  Stream nothing;
  ASSERT_EQ(canvas.rasterize(1, 10, 10, 1, nothing.view()), 1);
  EXPECT_TRUE(near(pixelAt(canvas, 1, 5, 5), kClear));
}

// Id 2 is drawn explicitly before the counter has issued anything. The counter still hands out 1,
// then steps over 2 to 3.
TEST(CanvasSurfaces, TheCounterSkipsIdsAScriptDrewInto) {
  Canvas canvas;
  Stream red;
  red.fillStyle("red").fillRect(0, 0, 10, 10);
  ASSERT_EQ(canvas.rasterize(2, 10, 10, 1, red.view()), 2);
  Stream nothing;
  EXPECT_EQ(canvas.rasterize(0, 10, 10, 1, nothing.view()), 1);
  EXPECT_EQ(canvas.rasterize(0, 10, 10, 1, nothing.view()), 3);  // 2 is the script's own
  EXPECT_TRUE(near(pixelAt(canvas, 2, 5, 5), kRed));
  // Once 2 is destroyed it is still never issued: the counter has moved on.
  canvas.destroySurface(2);
  EXPECT_EQ(canvas.rasterize(0, 10, 10, 1, nothing.view()), 4);
}

// At scale 2, the copy's image is the very same shared pointer as the source's and keeps its
// scale. Redrawing surface 1 afterwards gives it a new image, so the copy still shows red.
TEST(CanvasSurfaces, SnapshotSharesThePicture) {
  Canvas canvas;
  Stream red;
  red.fillStyle("red").fillRect(0, 0, 10, 10);
  canvas.rasterize(0, 10, 10, 2, red.view());
  const int64_t copy = canvas.snapshot(1);
  EXPECT_EQ(canvas.surfaceImage(copy), canvas.surfaceImage(1));
  EXPECT_EQ(canvas.surfaces().find(copy)->scale, 2);
  Stream nothing;
  canvas.rasterize(1, 10, 10, 1, nothing.view());
  EXPECT_TRUE(near(pixelAt(canvas, copy, 5, 5), kRed));  // the copy keeps the old picture
}

TEST(CanvasSurfaces, ImagesHandedOutOutliveTheirSurface) {
  Canvas canvas;
  Stream red;
  red.fillStyle("red").fillRect(0, 0, 10, 10);
  canvas.rasterize(0, 10, 10, 1, red.view());
  // Holding this shared pointer keeps the image alive after destroySurface drops the surface's own
  // reference.
  std::shared_ptr<const CanvasImage> image = canvas.surfaceImage(1);
  canvas.destroySurface(1);
  canvas.destroySurface(99);  // unknown: nothing
  EXPECT_EQ(canvas.surfaceImage(1), nullptr);
  // straightRGBA returns an empty optional for an id that no longer exists.
  EXPECT_FALSE(canvas.straightRGBA(1));
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 10);
  // width stays in points and pixelWidth is in pixels; at scale 1 both are 10.
  EXPECT_EQ(image->width, 10);
}

TEST(CanvasSurfaces, SizesAndScales) {
  Canvas canvas;
  Stream nothing;
  // A height of 0 is raised to 1 point, which is 2 pixels at scale 2.
  const int64_t id = canvas.rasterize(0, 10.2, 0, 2, nothing.view());
  std::shared_ptr<const CanvasImage> image = canvas.surfaceImage(id);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 21);   // ceil(10.2 × 2)
  EXPECT_EQ(image->pixelHeight(), 2);   // height at least 1 point
  EXPECT_EQ(image->width, 10.2);
  // A scale of -3 falls back to 1, so 5 points give 5 pixels.
  const int64_t defaultScale = canvas.rasterize(0, 5, 5, -3, nothing.view());
  EXPECT_EQ(canvas.surfaceImage(defaultScale)->pixelWidth(), 5);
  EXPECT_EQ(canvas.surfaces().find(defaultScale)->scale, 1);
}

TEST(CanvasSurfaces, ImpossibleSizesMakeNoSurface) {
  Canvas canvas;
  Stream nothing;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Surface 5 exists first, so the checks below show that failed redraws of an existing id leave
  // it in place.
  ASSERT_EQ(canvas.rasterize(5, 10, 10, 1, nothing.view()), 5);
  EXPECT_EQ(canvas.rasterize(5, nan, 10, 1, nothing.view()), 0);
  EXPECT_EQ(canvas.rasterize(5, 10, inf, 1, nothing.view()), 0);
  EXPECT_EQ(canvas.rasterize(5, 1e9, 1e9, 1, nothing.view()), 0);
  EXPECT_EQ(canvas.rasterize(5, 100, 100, 1e300, nothing.view()), 0);
  EXPECT_EQ(canvas.rasterize(0, 16384, 16384, 1, nothing.view()), 0);  // beyond the area cap
  EXPECT_TRUE(canvas.surfaceImage(5));  // still there
  // No failed call consumed a counter id, and the explicit id 5 never did either.
  EXPECT_EQ(canvas.surfaces().nextId(), 1);
}

TEST(CanvasSurfaces, TheCounterStopsAtTheLargestId) {
  // The second constructor argument is the first id the counter issues. Starting one below the
  // int64 maximum lets exactly one id be issued. After that, rasterize with id 0 and snapshot
  // return 0, and loadSvg returns false.
  Canvas canvas(nullptr, std::numeric_limits<int64_t>::max() - 1);
  Stream nothing;
  EXPECT_EQ(canvas.rasterize(0, 1, 1, 1, nothing.view()), std::numeric_limits<int64_t>::max() - 1);
  EXPECT_EQ(canvas.rasterize(0, 1, 1, 1, nothing.view()), 0);
  EXPECT_EQ(canvas.snapshot(std::numeric_limits<int64_t>::max() - 1), 0);
  EXPECT_FALSE(canvas.loadSvg(R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)"));
}

}  // namespace
}  // namespace vantrel::canvas::testing
