// 1. A 1024 x 1024 canvas surface is redrawn, refreshed into an image node and composed, 120
//    times; the baseline redraws it, sets the same picture as a plain view's contents and
//    composes. Counter "ratio": node time over baseline time (aim: at most 1.2).
// 2. A 640 x 360 video node shows each new frame (main-thread work per frame); the baseline
//    copies the frame out alone (`copyIfNewer`). Counter "ratio": node time over copy time.

#include "bridges/creator_canvas_handler.h"
#include "canvas/command_stream.h"
#include "platform/video_frames.h"
#include "platform/view/compositor.h"
#include "platform/view/view.h"
#include "ui/creator_ui_store.h"
#include "ui/nodes/node_image.h"
#include "ui/nodes/node_video.h"

#include <JavaScriptCore/JavaScript.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pv = platform::view;
using Clock = std::chrono::steady_clock;

// The surface and both roots are square with this side, so contents never need scaling.
constexpr int kSide = 1024;
constexpr int kRedraws = 120;

// Fills the surface with one of two colours, with a band of the other across it.
std::int64_t redraw(vantrel::canvas::Canvas& canvas, std::int64_t id, int turn) {
  static const std::vector<std::string> colours = {"#3060d0", "#d06030"};
  // a and b trade 0 and 1 with the parity of turn: turn 3 gives a = 1 and b = 0, so the two colour
  // entries swap places on each redraw.
  const float a = static_cast<float>(turn % 2), b = static_cast<float>(1 - turn % 2);
  // Besides a and b, only turn % 900 (0 to 899) changes between redraws, so consecutive frames
  // differ.
  const std::vector<float> commands = {6, a, 25, 0, 0, kSide, kSide, 6, b, 25, 0, float(turn % 900), kSide, 64};
  const vantrel::canvas::CommandStream stream{commands, colours};
  return canvas.rasterize(id, kSide, kSide, 1, stream);
}

void BM_CanvasSurfaceIntoImageNode(benchmark::State& state) {
  auto store = std::make_shared<vantrel::CreatorUIStore>();
  auto handler = std::make_shared<vantrel::CreatorCanvasHandler>();
  store->canvasHandler = handler;
  vantrel::canvas::Canvas& canvas = handler->canvas();
  // The id returned by this first draw is kept as the surface that every later redraw passes back
  // in.
  const std::int64_t surface = redraw(canvas, 0, 0);

  JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
  // For surface 7 this evaluates "({canvasSurface: 7})"; the parentheses make JavaScript read the
  // braces as an object literal rather than a block.
  JSStringRef code = JSStringCreateWithUTF8CString(("({canvasSurface: " + std::to_string(surface) + "})").c_str());
  JSValueRef source = JSEvaluateScript(context, code, nullptr, nullptr, 0, nullptr);
  JSStringRelease(code);

  auto nodeRoot = pv::View::make(pv::Rect(0, 0, kSide, kSide));
  auto node = std::make_shared<vantrel::NodeImage>("image", nullptr, nullptr, nullptr, store.get());
  node->setFrame(pv::Rect(0, 0, kSide, kSide));
  node->takeSource(context, source);
  nodeRoot->addSubview(node);

  auto plainRoot = pv::View::make(pv::Rect(0, 0, kSide, kSide));
  auto plain = pv::View::make(pv::Rect(0, 0, kSide, kSide));
  // The baseline layer keeps the aspect of its contents; since the image and the view are both
  // kSide square, no scaling shows.
  plain->layer().setContentsGravity(pv::ContentsGravity::ResizeAspect);
  plainRoot->addSubview(plain);

  // Each side has its own compositor, so neither one's composing state carries over into the
  // other's timing.
  pv::Compositor nodeCompositor, plainCompositor;
  double nodeTime = 0, plainTime = 0;
  // Turn 0 was used for the untimed first draw. With 120 redraws per loop, both loops begin on an
  // odd turn, such as 1 and 121, so they draw the same alternation of frames.
  int turn = 1;
  for (auto _ : state) {
    auto start = Clock::now();
    for (int i = 0; i < kRedraws; ++i, ++turn) {
      redraw(canvas, surface, turn);
      // The node side only tells the store that the surface changed; the node's own picture is
      // refreshed from there.
      vantrel::CreatorUIStore::refreshCanvasSurface(surface);
      benchmark::DoNotOptimize(nodeCompositor.compose(nodeRoot->layer(), {kSide, kSide}).surface());
    }
    nodeTime += std::chrono::duration<double>(Clock::now() - start).count();

    start = Clock::now();
    for (int i = 0; i < kRedraws; ++i, ++turn) {
      redraw(canvas, surface, turn);
      // The baseline fetches the image itself and wraps its bitmap as the layer contents, without
      // going through the store.
      std::shared_ptr<const vantrel::canvas::CanvasImage> image = handler->surfaceImage(surface);
      plain->layer().setContents(pv::Image::fromSurface(image->bitmap.get()));
      benchmark::DoNotOptimize(plainCompositor.compose(plainRoot->layer(), {kSide, kSide}).surface());
    }
    plainTime += std::chrono::duration<double>(Clock::now() - start).count();
  }
  // A zero baseline time gives ratio 0 rather than a division by zero.
  state.counters["ratio"] = plainTime > 0 ? nodeTime / plainTime : 0;
  // With 3 iterations the divisor is 3 × 120 = 360 frames.
  state.counters["node_ms_per_frame"] = nodeTime * 1000 / (static_cast<double>(state.iterations()) * kRedraws);
  node->removeFromSuperview();
  JSGlobalContextRelease(context);
}
BENCHMARK(BM_CanvasSurfaceIntoImageNode)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

void BM_VideoNodeNewFrame(benchmark::State& state) {
  constexpr int kWidth = 640, kHeight = 360, kFrames = 120;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
  // Every fourth byte is 255 and the others are i * 7 truncated to a byte.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i * 7);
  platform::VideoFrames frames;
  auto node = std::make_shared<vantrel::NodeVideo>("video", nullptr, nullptr, nullptr, nullptr);
  platform::VideoFrame copy;
  double nodeTime = 0, copyTime = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) {
      // The store happens outside the timed span, so only showing the frame is measured.
      frames.store(pixels.data(), kWidth, kHeight, kWidth * 4);
      auto start = Clock::now();
      benchmark::DoNotOptimize(node->showNewestFrame(frames));
      nodeTime += std::chrono::duration<double>(Clock::now() - start).count();

      // A second store gives the copy baseline a frame stored after the node's call, so both sides
      // are timed on a new frame.
      frames.store(pixels.data(), kWidth, kHeight, kWidth * 4);
      start = Clock::now();
      benchmark::DoNotOptimize(frames.copyIfNewer(copy));
      copyTime += std::chrono::duration<double>(Clock::now() - start).count();
    }
  }
  state.counters["ratio"] = copyTime > 0 ? nodeTime / copyTime : 0;
  // With 5 iterations this averages over 5 × 120 = 600 frames, in microseconds.
  state.counters["node_us_per_frame"] = nodeTime * 1e6 / (static_cast<double>(state.iterations()) * kFrames);
}
BENCHMARK(BM_VideoNodeNewFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(5);

}  // namespace
