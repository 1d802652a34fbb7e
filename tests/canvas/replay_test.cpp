// Drawing through command streams: fills, strokes, paths, arcs, transforms, state and alpha.

#include "canvas_test_support.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace vantrel::canvas::testing {
namespace {

// A float π matches the float operands of the stream.
constexpr float kPi = std::numbers::pi_v<float>;

TEST(CanvasReplay, RedSquareAtTopLeftAndTwiceTheSizeAtScaleTwo) {
  Canvas canvas;
  Stream s;
  // A hand-written stream: text 0 is the fill colour and the rectangle is 10 × 10 points at the
  // origin.
  s.raw({6, 0, 25, 0, 0, 10, 10});
  s.texts = {"#ff0000"};
  const int64_t one = canvas.rasterize(0, 20, 20, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, one, 0, 0), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, one, 9, 9), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, one, 10, 10), kClear));
  // The same stream at scale 2: the surface is 40 pixels wide and the square covers pixels 0 to
  // 19.
  const int64_t two = canvas.rasterize(0, 20, 20, 2, s.view());
  std::optional<StraightPixels> pixels = canvas.straightRGBA(two);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(pixels->width, 40);
  EXPECT_TRUE(near(pixelAt(canvas, two, 19, 19), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, two, 20, 20), kClear));
}

TEST(CanvasReplay, DefaultFillIsOpaqueBlack) {
  Canvas canvas;
  Stream s;
  // No fill style is set, so the default colour is what gets drawn.
  s.fillRect(0, 0, 4, 4);
  const int64_t id = canvas.rasterize(0, 4, 4, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 2, 2), kBlack));
}

TEST(CanvasReplay, PathFillStrokeAndEvenOdd) {
  Canvas canvas;
  Stream s;
  s.fillStyle("blue");
  // Two nested squares: non-zero fills the hole, even-odd leaves it.
  s.op(Op::rect, {0, 0, 20, 20}).op(Op::rect, {5, 5, 10, 10}).op(Op::fill, {0});
  s.op(Op::rect, {30, 0, 20, 20}).op(Op::rect, {35, 5, 10, 10}).op(Op::fill, {1});
  s.strokeStyle("#00ff00").op(Op::lineWidth, {4});
  // beginPath drops the rectangles, so the stroke draws only the line; 4 wide about y = 40 it
  // covers y 38 to 42, leaving pixel row 37 clear.
  s.op(Op::beginPath).op(Op::moveTo, {0, 40}).op(Op::lineTo, {50, 40}).op(Op::stroke);
  const int64_t id = canvas.rasterize(0, 60, 60, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 10, 10), kBlue));
  EXPECT_TRUE(near(pixelAt(canvas, id, 40, 10), kClear));
  EXPECT_TRUE(near(pixelAt(canvas, id, 31, 1), kBlue));
  EXPECT_TRUE(near(pixelAt(canvas, id, 25, 40), kGreen));
  EXPECT_TRUE(near(pixelAt(canvas, id, 25, 37), kClear));
}

TEST(CanvasReplay, CurvesAndClosePath) {
  Canvas canvas;
  Stream s;
  s.fillStyle("red");
  // At t = 0.5 the curve's y is 2 × 0.5 × 0.5 × 40 = 20, its lowest point; closePath joins it back
  // to (0, 0).
  s.op(Op::moveTo, {0, 0}).op(Op::quadraticCurveTo, {20, 40, 40, 0}).op(Op::closePath).op(Op::fill, {0});
  s.fillStyle("blue");
  // The open curve is closed by the fill; at t = 0.5 its y is (50 + 3 × 90 + 3 × 90 + 50) / 8 =
  // 80, so (20, 70) is inside.
  s.op(Op::moveTo, {0, 50}).op(Op::bezierCurveTo, {0, 90, 40, 90, 40, 50}).op(Op::fill, {0});
  const int64_t id = canvas.rasterize(0, 50, 100, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 20, 10), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, id, 20, 25), kClear));  // the curve only reaches y = 20
  EXPECT_TRUE(near(pixelAt(canvas, id, 20, 70), kBlue));
}

TEST(CanvasReplay, ArcDirections) {
  Canvas canvas;
  // Centre (50, 50), from angle 0 to π/2. Increasing angles turn clockwise on the y-down
  // surface: through the lower right quarter. Direction 0 runs the other way round: three
  // quarters, leaving the lower right quarter empty.
  Stream increasing;
  increasing.fillStyle("red");
  // The last arc operand is the direction; (70, 70) is about 28 points from the centre, inside the
  // radius of 40.
  increasing.op(Op::moveTo, {50, 50}).op(Op::arc, {50, 50, 40, 0, kPi / 2, 1}).op(Op::closePath).op(Op::fill, {0});
  const int64_t a = canvas.rasterize(0, 100, 100, 1, increasing.view());
  EXPECT_TRUE(near(pixelAt(canvas, a, 70, 70), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, a, 30, 30), kClear));
  EXPECT_TRUE(near(pixelAt(canvas, a, 70, 30), kClear));

  Stream decreasing;
  decreasing.fillStyle("red");
  // Same arc with direction 0: only the lower right quarter is left out.
  decreasing.op(Op::moveTo, {50, 50}).op(Op::arc, {50, 50, 40, 0, kPi / 2, 0}).op(Op::closePath).op(Op::fill, {0});
  const int64_t b = canvas.rasterize(0, 100, 100, 1, decreasing.view());
  EXPECT_TRUE(near(pixelAt(canvas, b, 70, 70), kClear));
  EXPECT_TRUE(near(pixelAt(canvas, b, 30, 30), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, b, 70, 30), kRed));
}

TEST(CanvasReplay, ArcAddsALineFromTheCurrentPoint) {
  Canvas canvas;
  Stream s;
  s.strokeStyle("red").op(Op::lineWidth, {2});
  // The arc starts at angle π, the point (50, 50); the segment from (0, 50) to there is stroked
  // too, so (25, 50) is red.
  s.op(Op::moveTo, {0, 50}).op(Op::arc, {70, 50, 20, kPi, 2 * kPi, 1}).op(Op::stroke);
  const int64_t id = canvas.rasterize(0, 100, 100, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 25, 50), kRed));
}

TEST(CanvasReplay, HugeArcsEndAtOneTurn) {
  Canvas canvas;
  Stream s;
  s.fillStyle("red");
  // A sweep of 1e30 radians is cut to one full turn rather than looped; the second arc has a huge
  // radius and angles and must still finish.
  s.op(Op::arc, {50, 50, 40, 0, 1e30f, 1}).op(Op::fill, {0});
  s.op(Op::arc, {50, 50, 1e30f, -1e30f, 1e30f, 0}).op(Op::fill, {0});
  const int64_t id = canvas.rasterize(0, 100, 100, 1, s.view());
  EXPECT_NE(id, 0);
  EXPECT_TRUE(near(pixelAt(canvas, id, 50, 50), kRed));
}

TEST(CanvasReplay, RoundRectRadiusIsLimitedByTheSides) {
  Canvas canvas;
  Stream s;
  // Radius 50 on a 20 × 10 rectangle is limited to 5, half the shorter side; at scale 4, pixel 40
  // is 10 points across.
  s.fillStyle("red").op(Op::roundRect, {0, 0, 20, 10, 50}).op(Op::fill, {0});
  const int64_t id = canvas.rasterize(0, 20, 10, 4, s.view());
  // Radius 5: the corner pixel stays clear, the middle of the top edge is filled.
  EXPECT_TRUE(near(pixelAt(canvas, id, 0, 0), kClear));
  EXPECT_TRUE(near(pixelAt(canvas, id, 40, 1), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, id, 40, 20), kRed));
  // At radius 5 the edge at y = 2.5 points (10 pixels) lies about 0.67 points in from the left.
  EXPECT_TRUE(near(pixelAt(canvas, id, 1, 10), kClear, 40));
  // Pixel 5 spans 1.25 to 1.5 points, inside the edge at about 0.67; pixel 1 spans 0.25 to 0.5,
  // outside it.
  EXPECT_TRUE(near(pixelAt(canvas, id, 5, 10), kRed, 40));
}

TEST(CanvasReplay, TransformsAndSaveRestore) {
  Canvas canvas;
  Stream s;
  s.fillStyle("red");
  // Translated by 50 and scaled by 2, the 5-point square covers x 50 to 60 and y 0 to 10, hence
  // (58, 8) red and (61, 11) clear.
  s.op(Op::save).op(Op::translate, {50, 0}).op(Op::scale, {2, 2}).fillRect(0, 0, 5, 5).op(Op::restore);
  s.fillRect(0, 0, 5, 5);  // back at the origin, unscaled, red (fill style outlives the restore's level)
  // A quarter turn maps (x, y) to (-y, x): the 20 × 5 bar around (50, 50) covers x 45 to 50 and y
  // 50 to 70.
  s.op(Op::save).fillStyle("blue").op(Op::translate, {50, 50}).op(Op::rotate, {kPi / 2}).fillRect(0, 0, 20, 5);
  s.op(Op::restore).fillRect(0, 80, 5, 5);
  const int64_t id = canvas.rasterize(0, 100, 100, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 58, 8), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, id, 61, 11), kClear));
  EXPECT_TRUE(near(pixelAt(canvas, id, 2, 2), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, id, 6, 6), kClear));
  // Rotated by a quarter turn: the 20 × 5 bar runs downwards and to the left of x = 50.
  EXPECT_TRUE(near(pixelAt(canvas, id, 47, 60), kBlue));
  EXPECT_TRUE(near(pixelAt(canvas, id, 60, 52), kClear));
  // The restore brought red back.
  EXPECT_TRUE(near(pixelAt(canvas, id, 2, 82), kRed));
}

TEST(CanvasReplay, SaveAndRestoreLeaveThePathAlone) {
  Canvas canvas;
  Stream s;
  // The rectangle is added between save and restore; the restore does not undo it, so the fill
  // after it still draws.
  s.fillStyle("red").op(Op::save).op(Op::rect, {0, 0, 10, 10}).op(Op::restore).op(Op::fill, {0});
  const int64_t id = canvas.rasterize(0, 20, 20, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 5, 5), kRed));
}

TEST(CanvasReplay, GlobalAlphaAndTranslucentColours) {
  Canvas canvas;
  Stream s;
  s.fillStyle("#00ff0080").fillRect(0, 0, 10, 10);
  s.fillStyle("red").op(Op::globalAlpha, {0.5f}).fillRect(10, 0, 10, 10);
  // Global alpha 0.5 halves the opaque red to alpha 128, matching the half-transparent green
  // beside it.
  s.op(Op::globalAlpha, {7}).fillRect(20, 0, 10, 10);  // clamped to 1
  const int64_t id = canvas.rasterize(0, 30, 10, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 5, 5), Pixel{0, 255, 0, 128}, 2));
  EXPECT_TRUE(near(pixelAt(canvas, id, 15, 5), Pixel{255, 0, 0, 128}, 2));
  EXPECT_TRUE(near(pixelAt(canvas, id, 25, 5), kRed));
}

TEST(CanvasReplay, TextThatIsNoColourMakesFillsInvisible) {
  Canvas canvas;
  Stream s;
  // An unparseable colour makes the fill invisible rather than falling back to black.
  s.fillStyle("not a colour").fillRect(0, 0, 10, 10);
  s.op(Op::fillStyle, {99}).fillRect(10, 0, 10, 10);  // no such text: the empty text
  const int64_t id = canvas.rasterize(0, 20, 10, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 5, 5), kClear));
  EXPECT_TRUE(near(pixelAt(canvas, id, 15, 5), kClear));
}

TEST(CanvasReplay, LineJoinAndCapCodesAreClamped) {
  Canvas canvas;
  // A square cap reaches half the line width beyond the end; a butt cap does not.
  Stream s;
  s.strokeStyle("red").op(Op::lineWidth, {10});
  // Cap 7 lies above the valid codes and -1 below them; at line width 10 the square cap reaches 5
  // points past x = 40, so pixel 43 is red only on the first line.
  s.op(Op::lineCap, {7}).op(Op::moveTo, {20, 10}).op(Op::lineTo, {40, 10}).op(Op::stroke);
  s.op(Op::lineCap, {-1}).op(Op::moveTo, {20, 30}).op(Op::lineTo, {40, 30}).op(Op::stroke);
  // Line join 7 is bevel: the outer corner of a right angle is cut.
  s.op(Op::lineJoin, {7}).op(Op::moveTo, {20, 70}).op(Op::lineTo, {40, 70}).op(Op::lineTo, {40, 90}).op(Op::stroke);
  s.op(Op::lineJoin, {-1}).op(Op::moveTo, {60, 70}).op(Op::lineTo, {80, 70}).op(Op::lineTo, {80, 90}).op(Op::stroke);
  const int64_t id = canvas.rasterize(0, 100, 100, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 43, 10), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, id, 43, 30), kClear));
  // The bevel cuts the corner from (40, 65) to (45, 70); (44, 66) lies beyond that diagonal, while
  // a miter keeps the whole corner square and fills (84, 66).
  EXPECT_TRUE(near(pixelAt(canvas, id, 44, 66), kClear));  // bevel
  EXPECT_TRUE(near(pixelAt(canvas, id, 84, 66), kRed));    // miter
}

TEST(CanvasReplay, FillThenStrokeStrokesNothingButStrokeRectStillDraws) {
  Canvas canvas;
  Stream s;
  s.fillStyle("blue").strokeStyle("red").op(Op::lineWidth, {4});
  // The fill consumes the path: had the stroke drawn, its 4-point border would cover x 8 to 12 and
  // make pixel 9 red.
  s.op(Op::rect, {10, 10, 20, 20}).op(Op::fill, {0}).op(Op::stroke);
  // strokeRect strokes its own rectangle without the path: the left edge at x = 50 covers 48 to
  // 52.
  s.op(Op::strokeRect, {50, 10, 20, 20});
  const int64_t id = canvas.rasterize(0, 100, 50, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 20, 20), kBlue));
  EXPECT_TRUE(near(pixelAt(canvas, id, 9, 20), kClear));
  EXPECT_TRUE(near(pixelAt(canvas, id, 50, 20), kRed));
}

TEST(CanvasReplay, RectangleFillsStrokesAndClearsKeepTheCurrentPath) {
  Canvas canvas;
  Stream s;
  s.fillStyle("red").op(Op::rect, {0, 0, 10, 10});
  // fillRect, strokeRect and clearRect draw their own rectangles and leave the current path as it
  // was.
  s.fillStyle("blue").fillRect(20, 0, 10, 10).op(Op::strokeRect, {40, 0, 10, 10}).op(Op::clearRect, {60, 0, 1, 1});
  s.fillStyle("#00ff00").op(Op::fill, {0});  // the rectangle added first is still the path
  const int64_t id = canvas.rasterize(0, 80, 20, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 5, 5), kGreen));
  EXPECT_TRUE(near(pixelAt(canvas, id, 25, 5), kBlue));
}

TEST(CanvasReplay, ClearRectThroughTheTransform) {
  Canvas canvas;
  Stream s;
  // The clear goes through the translation, so pixels 10 to 19 are cleared and the red around them
  // stays.
  s.fillStyle("red").fillRect(0, 0, 40, 40).op(Op::translate, {10, 10}).op(Op::clearRect, {0, 0, 10, 10});
  const int64_t id = canvas.rasterize(0, 40, 40, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 15, 15), kClear));
  EXPECT_TRUE(near(pixelAt(canvas, id, 5, 5), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, id, 25, 25), kRed));
}

TEST(CanvasReplay, InvalidOpcodesEndTheReplayAndKeepWhatWasDrawn) {
  // 31 is one past the highest opcode the random stream test draws from (0 to 30); negative, NaN,
  // infinite and huge values end the replay too.
  const float stops[] = {31, -1, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         1e30f};
  for (float stop : stops) {
    Canvas canvas;
    Stream s;
    // Everything after the bad value is dropped, yet rasterize still returns the surface with what
    // was drawn before it.
    s.fillStyle("red").fillRect(0, 0, 5, 5).raw({stop}).fillRect(5, 5, 5, 5);
    const int64_t id = canvas.rasterize(0, 10, 10, 1, s.view());
    ASSERT_EQ(id, 1) << stop;
    EXPECT_TRUE(near(pixelAt(canvas, id, 2, 2), kRed)) << stop;
    EXPECT_TRUE(near(pixelAt(canvas, id, 7, 7), kClear)) << stop;
  }
}

TEST(CanvasReplay, FractionalOpcodesTruncate) {
  Canvas canvas;
  Stream s;
  // The later 2 × 2 fill lands at (6, 6) instead of the origin, so 2.9 was read as opcode 2 with
  // the two operands 5, 5 rather than as an invalid value.
  s.fillStyle("red").raw({2.9f, 5, 5}).fillRect(0, 0, 2, 2);
  const int64_t id = canvas.rasterize(0, 10, 10, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 6, 6), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, id, 1, 1), kClear));
}

TEST(CanvasReplay, NonFiniteIntegerOperandEndsTheReplay) {
  Canvas canvas;
  Stream s;
  // The line join operand is read as an integer code; a NaN there ends the replay like a bad
  // opcode does.
  s.fillStyle("red").fillRect(0, 0, 5, 5).op(Op::lineJoin, {std::numeric_limits<float>::quiet_NaN()}).fillRect(5, 5, 5, 5);
  const int64_t id = canvas.rasterize(0, 10, 10, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 2, 2), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, id, 7, 7), kClear));
}

TEST(CanvasReplay, AStreamCutShortStops) {
  Canvas canvas;
  Stream s;
  s.fillStyle("red").fillRect(0, 0, 5, 5);
  s.raw({25, 5, 5});  // fill rect without its width and height
  const int64_t id = canvas.rasterize(0, 10, 10, 1, s.view());
  EXPECT_EQ(id, 1);
  EXPECT_TRUE(near(pixelAt(canvas, id, 2, 2), kRed));
  EXPECT_TRUE(near(pixelAt(canvas, id, 7, 7), kClear));
}

// ---- Cairo traps ----

TEST(CanvasReplayTraps, RestoreWithoutSaveIsIgnored) {
  Canvas canvas;
  Stream s;
  // Restores without a matching save are ignored, and the fill style set between them survives to
  // the final fill.
  s.op(Op::restore).op(Op::restore).fillStyle("red").op(Op::save).op(Op::restore).op(Op::restore).fillRect(0, 0, 5, 5);
  const int64_t id = canvas.rasterize(0, 10, 10, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 2, 2), kRed));
}

TEST(CanvasReplayTraps, SingularTransformSkipsDrawingUntilRestored) {
  Canvas canvas;
  Stream s;
  // A scale of 0 makes the matrix singular: the fillRect, translate, rect and fill inside the save
  // are all skipped, and the restore brings drawing back.
  s.fillStyle("red").op(Op::save).op(Op::scale, {0, 0}).fillRect(0, 0, 10, 10).op(Op::translate, {1, 1});
  s.op(Op::rect, {0, 0, 10, 10}).op(Op::fill, {0});
  s.op(Op::restore).fillRect(20, 0, 5, 5);
  const int64_t id = canvas.rasterize(0, 30, 10, 1, s.view());
  EXPECT_EQ(inkIn(canvas, id, 0, 0, 15, 10), 0);
  EXPECT_TRUE(near(pixelAt(canvas, id, 22, 2), kRed));
}

TEST(CanvasReplayTraps, NonFiniteTransformSkipsDrawingUntilRestored) {
  const float bad = std::numeric_limits<float>::infinity();
  Canvas canvas;
  Stream s;
  s.fillStyle("red").op(Op::save).op(Op::translate, {bad, 0}).fillRect(0, 0, 10, 10);
  s.op(Op::restore).op(Op::save).op(Op::rotate, {std::numeric_limits<float>::quiet_NaN()}).fillRect(0, 0, 10, 10);
  // Each save and restore pair tries another way to make the matrix unusable; inkIn over x 0 to 15
  // shows none of the three fills drew.
  s.op(Op::restore).op(Op::save).op(Op::scale, {1e30f, 1e30f}).op(Op::scale, {1e30f, 1e30f}).fillRect(0, 0, 1, 1);
  s.op(Op::restore).fillRect(20, 0, 5, 5);
  const int64_t id = canvas.rasterize(0, 30, 10, 1, s.view());
  EXPECT_EQ(inkIn(canvas, id, 0, 0, 15, 10), 0);
  EXPECT_TRUE(near(pixelAt(canvas, id, 22, 2), kRed));
}

TEST(CanvasReplayTraps, NonFiniteCoordinatesAreSkipped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Canvas canvas;
  Stream s;
  // NaN in moveTo, lineTo or rect leaves nothing on the path, so this fill draws nothing.
  s.fillStyle("red").op(Op::moveTo, {nan, 0}).op(Op::lineTo, {5, nan}).op(Op::rect, {0, 0, nan, 5}).op(Op::fill, {0});
  // The NaN line width and global alpha are ignored, which is why the last fillRect is still
  // opaque red.
  s.fillRect(nan, 0, 5, 5).op(Op::lineWidth, {nan}).op(Op::globalAlpha, {nan});
  s.op(Op::drawImage, {1, 0, 0, nan, 1, 0, 0, 1, 1});
  s.fillRect(0, 0, 5, 5);
  const int64_t id = canvas.rasterize(0, 10, 10, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 2, 2), kRed));
  // Columns 5 to 9 stay clear: the fillRect at x = NaN and the NaN-cropped drawImage drew nothing.
  EXPECT_EQ(inkIn(canvas, id, 5, 0, 10, 10), 0);
}

TEST(CanvasReplayTraps, PensBeyondCairosRangeAreLeftOut) {
  // Cairo runs out of memory on such a pen and ruins the bitmap: the stroke is left out, the
  // rest of the stream draws.
  Canvas canvas;
  Stream s;
  // Scaling by 1e-3 and 1e13 makes a pen far beyond Cairo's range; the stroke, strokeRect and
  // strokeText under it are left out.
  s.strokeStyle("red").op(Op::save).op(Op::scale, {1e-3f, 1e13f}).op(Op::lineWidth, {8});
  s.op(Op::moveTo, {-3e9f, -3e-7f}).op(Op::bezierCurveTo, {-1e9f, 7e-7f, 6e9f, 2e-7f, 4e9f, -5e-7f}).op(Op::stroke);
  s.op(Op::strokeRect, {0, 0, 1, 1e-7f}).op(Op::strokeText, {s.text("Hi"), 0, 0});
  // After the restore the usual pen is back; the red border of width 2 at x = 10 covers 9 to 11,
  // so (10, 12) is red.
  s.op(Op::restore).fillStyle("blue").fillRect(0, 0, 5, 5).op(Op::lineWidth, {2}).op(Op::strokeRect, {10, 10, 5, 5});
  const int64_t id = canvas.rasterize(0, 20, 20, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 2, 2), kBlue));
  EXPECT_TRUE(near(pixelAt(canvas, id, 10, 12), kRed));
}

TEST(CanvasReplayTraps, DeepSavesStayBalanced) {
  Canvas canvas;
  Stream s;
  s.fillStyle("red");
  // Ten thousand saves and as many restores return to the state before the first save, so the blue
  // set in between is dropped and the fill is red.
  for (int i = 0; i < 10000; ++i) s.op(Op::save);
  s.fillStyle("blue");
  for (int i = 0; i < 10000; ++i) s.op(Op::restore);
  s.fillRect(0, 0, 5, 5);
  const int64_t id = canvas.rasterize(0, 10, 10, 1, s.view());
  EXPECT_TRUE(near(pixelAt(canvas, id, 2, 2), kRed));
}

}  // namespace
}  // namespace vantrel::canvas::testing
