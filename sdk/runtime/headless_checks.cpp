// The engine's headless checks: the open 3D and 2D scenes rendered into memory, counted and
// written as PNG files, and a seek of the newest media player.
#include "runtime/headless_2d_clock.h"
#include "runtime/headless_pixels.h"
#include "runtime/vantrel_engine.h"

#include "bridges/rezazad2o_handler.h"
#include "c2d.h"
#include "creator3d.h"
#include "engine/animation_manager.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "services/media_player_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {

namespace {

constexpr uint32_t kMaxSide = 16384;
// The renderer skips a frame while the last ones are still being drawn; a loaded machine draws
// many times slower than a quiet one, so a render waits for its frames up to this long in all
// rather than for a set number of tries.
constexpr auto kFrameWait = std::chrono::seconds(20);
constexpr int kWarmUpFrames = 8;
constexpr int kDrainFrames = 6;
constexpr int64_t kFrameMs = 16;
constexpr auto kRetrySleep = std::chrono::milliseconds(8);
constexpr auto kSettle3D = std::chrono::milliseconds(200);
constexpr auto kSettle2D = std::chrono::milliseconds(150);
constexpr double kHeadless2DFrameSeconds = 0.016;
constexpr double kSeekTolerance = 0.5;
constexpr double kSeekWaitSeconds = 4;

double clock2d = 0;

double secondsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

double Headless2DClock::now() { return clock2d; }

uint64_t VantrelEngine::renderCurrentSceneHeadless(uint32_t width, uint32_t height, const std::string& pngPath) {
  creator3d::SceneId scene = 0;
  if (!creator3d::hasEngine() || !creator3d::currentSceneId(&scene)) return 0;
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return 0;

  // A view drawing in a window keeps its pair: it is set aside and put back at the end.
  const bool setAside = creator3d::setSwapChainAside();
  creator3d::createSwapChainHeadless(width, height);
  creator3d::setViewport(width, height);
  creator3d::setDensityGL(1, 1);

  // The frame time starts again at 0; the layer counts a time before its last one as no time.
  int64_t frameTime = 0;
  const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
  const auto renderFrames = [&](int wanted) {
    int rendered = 0;
    while (rendered < wanted && std::chrono::steady_clock::now() < deadline) {
      if (creator3d::beginFrame()) {
        animationManager_->tick();
        frameTime += kFrameMs;
        creator3d::render(frameTime);
        ++rendered;
      }
      std::this_thread::sleep_for(kRetrySleep);
    }
  };
  renderFrames(kWarmUpFrames);

  const size_t w = width;
  const size_t h = height;
  const size_t stride = w * 4;
  std::vector<uint8_t> bottomFirst(stride * h, 0);
  bool captured = false;
  while (!captured && std::chrono::steady_clock::now() < deadline) {
    if (creator3d::beginFrame()) {
      frameTime += kFrameMs;
      creator3d::render_to_offscreen(frameTime, bottomFirst.data());
      captured = true;
    } else {
      std::this_thread::sleep_for(kRetrySleep);
    }
  }
  if (!captured) {
    platform::printLine("Vantrel: the renderer took no frame to capture within " +
                        std::to_string(kFrameWait.count()) + " s");
  }
  renderFrames(kDrainFrames);
  std::this_thread::sleep_for(kSettle3D);
  // The buffer is the read-back's destination: it must not be looked at or freed before the
  // engine has finished every frame so far.
  creator3d::finishPendingWork();

  // Rows came from the bottom up: the reference is the bottom-left pixel.
  const uint64_t count = headless::countNonBackground(bottomFirst.data(), w, h).count;
  std::vector<uint8_t> topFirst(stride * h);
  for (size_t row = 0; row < h; ++row) {
    std::memcpy(topFirst.data() + row * stride, bottomFirst.data() + (h - 1 - row) * stride, stride);
  }
  headless::writeRgbaPng(topFirst.data(), width, height, pngPath);

  if (setAside) creator3d::restoreSwapChain();
  return count;
}

VantrelEngine::Headless2DResult VantrelEngine::render2dHeadless(int width, int height, int frames,
                                                                const std::string& pngPath) {
  constexpr int kMax = static_cast<int>(kMaxSide);
  if (width < 1 || height < 1 || width > kMax || height > kMax) return {};
  const int32_t target = c2dCreateTarget(width, height);
  if (target == 0) return {};
  c2dSetViewport(width, height);
  c2dSetDensity(1);

  const int n = std::max(frames, 1);
  for (int frame = 0; frame < n; ++frame) {
    clock2d += static_cast<double>(kFrameMs);
    rezazad2oHandler_->runUpdates(kHeadless2DFrameSeconds);
    animationManager_->tick();
    c2dRenderGL(target, clock2d);
  }
  std::this_thread::sleep_for(kSettle2D);

  const size_t w = static_cast<size_t>(width);
  const size_t h = static_cast<size_t>(height);
  std::vector<uint8_t> pixels(w * h * 4);
  const bool read = c2dReadTarget(target, pixels.data(), static_cast<int64_t>(pixels.size()));
  c2dDestroyTarget(target);
  if (!read) return {};

  // Rows run from the top: the reference is the top-left pixel and rows grow downwards.
  const headless::PixelCount counted = headless::countNonBackground(pixels.data(), w, h);
  headless::writeRgbaPng(pixels.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height), pngPath);
  Headless2DResult result;
  result.nonBg = static_cast<int64_t>(counted.count);
  result.comY = counted.count >= 1 ? counted.rowSum / static_cast<double>(counted.count) : 0;
  return result;
}

std::optional<std::string> VantrelEngine::verifyMediaTransport(double timeoutSeconds) {
  const std::vector<int64_t> ids = mediaPlayerManager_->activePlayerIds();
  if (ids.empty()) return std::nullopt;
  // Ids are never reused: the highest is the newest player.
  const int64_t id = ids.back();
  const double timeout = std::isfinite(timeoutSeconds) && timeoutSeconds >= 0 ? timeoutSeconds : 0;

  MediaPlayerManager& players = *mediaPlayerManager_;
  double duration = players.getDuration(id);
  const double deadline = secondsNow() + timeout;
  while (!(duration > 0)) {
    if (!(secondsNow() < deadline)) {
      char text[96];
      std::snprintf(text, sizeof text, "duration not ready within %.0fs (network/decoder)", std::trunc(timeout));
      return std::string(text);
    }
    platform::pumpMainLoop(std::chrono::milliseconds(100));
    duration = players.getDuration(id);
  }

  const auto target = static_cast<float>(duration * 0.5);
  players.setTime(id, target);
  double position = players.getTime(id);
  const double seekDeadline = secondsNow() + kSeekWaitSeconds;
  while (std::fabs(position - target) > kSeekTolerance && secondsNow() < seekDeadline) {
    platform::pumpMainLoop(std::chrono::milliseconds(50));
    position = players.getTime(id);
  }
  const bool landed = std::fabs(position - target) <= kSeekTolerance;

  players.remove(id);
  const std::vector<int64_t> after = players.activePlayerIds();
  const bool removed = std::find(after.begin(), after.end(), id) == after.end();

  char text[160];
  std::snprintf(text, sizeof text, "duration=%.2fs  seek %.2fs->%.2fs %s  removed=%s", duration,
                static_cast<double>(target), position, landed ? "ok" : "MISS", removed ? "true" : "false");
  return std::string(text);
}

}  // namespace vantrel
