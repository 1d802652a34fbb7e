/*
 * Implements the runner's 3D test functions over the creator3d interface. Each one checks its
 * script arguments with the helpers below, which refuse anything that is not a finite number in
 * range, and then drives the 3D engine directly. A test sets up a headless swap chain with
 * headless3d and adjusts it with viewport3d. It advances and draws a frame with frame3d, or only
 * draws one with renderFrame3d. readPixels3d reads the drawn frame back as four bytes a pixel with
 * the top row first.
 */
#include "runner_3d_functions.h"

#include "creator3d.h"
#include "engine/animation_manager.h"
#include "runtime/vantrel_engine.h"
#include "services/media_player_manager.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

namespace vantrel::runner3d {
namespace {

// Sides for headless3d must be whole numbers of pixels from 1 to this bound.
constexpr uint32_t kMaxSide = 4096;
// With 8 ms between tries, 200 tries wait about 1.6 s before a frame the engine will not begin
// counts as failed.
constexpr int kBeginAttempts = 200;
constexpr auto kBeginRetry = std::chrono::milliseconds(8);
// readPixels3d keeps this many of its most recent read-back buffers alive.
constexpr size_t kKeptBuffers = 8;

std::optional<double> number(JSContextRef context, Args arguments, size_t i) {
  // Only real numbers pass: a numeric string or a boolean is refused rather than converted, and so
  // are NaN and the infinities.
  if (i >= arguments.size() || !JSValueIsNumber(context, arguments[i])) return std::nullopt;
  const double value = JSValueToNumber(context, arguments[i], nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<uint32_t> side(JSContextRef context, Args arguments, size_t i) {
  const std::optional<double> value = number(context, arguments, i);
  // For example, 640 passes, while 640.5, 0 or 5000 are refused.
  if (!value || *value != std::trunc(*value) || *value < 1 || *value > kMaxSide) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

// Any side the layer's interface can carry (a whole number from 0 to 2^32 - 1): the layer's own
// rules decide what a zero or a huge side means.
std::optional<uint32_t> layerSide(JSContextRef context, Args arguments, size_t i) {
  const std::optional<double> value = number(context, arguments, i);
  if (!value || *value != std::trunc(*value) || *value < 0 || *value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

// Frame times are whole milliseconds; anything else is refused.
std::optional<int64_t> frameTime(JSContextRef context, Args arguments) {
  const std::optional<double> value = number(context, arguments, 0);
  // The 9e15 bound keeps the value well inside int64_t before it is converted.
  if (!value || std::fabs(*value) > 9e15) return std::nullopt;
  return static_cast<int64_t>(std::llround(*value));
}

bool beginWithRetries() {
  for (int attempt = 0; attempt < kBeginAttempts; ++attempt) {
    if (creator3d::beginFrame()) return true;
    std::this_thread::sleep_for(kBeginRetry);
  }
  return false;
}

}  // namespace

NativeResult headless3d(VantrelEngine&, JSContextRef context, Args arguments) {
  const std::optional<uint32_t> width = side(context, arguments, 0);
  const std::optional<uint32_t> height = side(context, arguments, 1);
  // Without an engine nothing is set up and the answer is false; with one, the density is set to 1
  // by 1.
  if (!creator3d::hasEngine() || !width || !height) return nlohmann::json(false);
  creator3d::createSwapChainHeadless(*width, *height);
  creator3d::setViewport(*width, *height);
  creator3d::setDensityGL(1, 1);
  return nlohmann::json(true);
}

NativeResult viewport3d(VantrelEngine&, JSContextRef context, Args arguments) {
  const std::optional<uint32_t> width = layerSide(context, arguments, 0);
  const std::optional<uint32_t> height = layerSide(context, arguments, 1);
  const std::optional<double> densityX = number(context, arguments, 2);
  const std::optional<double> densityY = number(context, arguments, 3);
  // Any bad argument leaves the viewport and the density unchanged, and the empty result is the
  // same either way.
  if (!creator3d::hasEngine() || !width || !height || !densityX || !densityY || *densityX <= 0 || *densityY <= 0) {
    return {};
  }
  creator3d::setViewport(*width, *height);
  creator3d::setDensityGL(static_cast<float>(*densityX), static_cast<float>(*densityY));
  return {};
}

NativeResult frame3d(VantrelEngine& engine, JSContextRef context, Args arguments) {
  const std::optional<int64_t> time = frameTime(context, arguments);
  if (!creator3d::hasEngine() || !time) return nlohmann::json(false);
  // A test frame starts with the driver caught up, so that what a script reads after it does not
  // depend on how busy the machine is: arrays still out, read-backs not yet landed.
  creator3d::finishPendingWork();
  // Animations and media players advance before updateFrame, so the frame drawn at `time` shows
  // the state they set on this turn.
  engine.animationManager().tick();
  engine.mediaPlayerManager().updatePlayers();
  creator3d::updateFrame(*time);
  // Only one attempt is made here: a frame the engine will not begin answers false at once, unlike
  // in renderFrame3d.
  const bool began = creator3d::beginFrame();
  if (began) creator3d::render(*time);
  return nlohmann::json(began);
}

NativeResult renderFrame3d(VantrelEngine&, JSContextRef context, Args arguments) {
  const std::optional<int64_t> time = frameTime(context, arguments);
  if (!creator3d::hasEngine() || !time) return nlohmann::json(false);
  // Only draws: there is no animation tick, no media update and no updateFrame, and beginning the
  // frame is retried.
  const bool began = beginWithRetries();
  if (began) creator3d::render(*time);
  return nlohmann::json(began);
}

NativeResult readPixels3d(VantrelEngine&, JSContextRef context, Args arguments) {
  const std::optional<int64_t> time = frameTime(context, arguments);
  creator3d::SceneId scene = 0;
  uint32_t width = 0, height = 0;
  // The viewport size is read before the checks, so a zero side, which viewport3d lets through,
  // answers null instead of an empty array.
  creator3d::viewportSize(&width, &height);
  if (!time || !creator3d::hasSwapChain() || !creator3d::currentSceneId(&scene) || width == 0 || height == 0) {
    return JSValueMakeNull(context);
  }
  if (!beginWithRetries()) return JSValueMakeNull(context);
  // size_t{width} widens the side before multiplying, at four bytes a pixel.
  const size_t stride = size_t{width} * 4;
  // A read-back that lands late must still find its buffer: the last few stay alive.
  static std::deque<std::vector<uint8_t>> recent;
  recent.emplace_back(stride * height);
  // When more than eight are kept, the oldest is dropped. emplace_back on a deque leaves
  // references to the other elements valid, so bottomUp stays usable.
  if (recent.size() > kKeptBuffers) recent.pop_front();
  std::vector<uint8_t>& bottomUp = recent.back();
  creator3d::render_to_offscreen(*time, bottomUp.data());
  // The read-back lands once the engine has run the frame's commands.
  creator3d::finishPendingWork();
  JSValueRef exception = nullptr;
  JSObjectRef array = JSObjectMakeTypedArray(context, kJSTypedArrayTypeUint8Array, bottomUp.size(), &exception);
  // If the array cannot be made, the answer is null.
  if (array == nullptr || exception != nullptr) return JSValueMakeNull(context);
  auto* bytes = static_cast<uint8_t*>(JSObjectGetTypedArrayBytesPtr(context, array, nullptr));
  // The engine writes the bottom row first, and copying its row height - 1 - row into row turns
  // the image top-down. For example, with a height of 600 the engine's row 599 becomes the array's
  // row 0.
  for (uint32_t row = 0; row < height; ++row) {
    std::memcpy(bytes + size_t{row} * stride, bottomUp.data() + size_t{height - 1 - row} * stride, stride);
  }
  return array;
}

NativeResult engineHeld3d() {
  const creator3d::EngineHeld held = creator3d::engineHeld();
  return nlohmann::json{{"entities", held.entities},         {"smallHandles", held.smallHandles},
                        {"mediumHandles", held.mediumHandles}, {"largeHandles", held.largeHandles},
                        {"frameBytes", held.frameBytes},       {"waits", held.waits}};
}

}  // namespace vantrel::runner3d
