// `_creator.createTexture`: an encoded image from the byte store becomes a 3D texture. The image
// is decoded on a worker thread; the texture is made and the script answered on the main loop,
// always on a later turn than the call.
#include "bridges/rovivur_args.h"
#include "bridges/rovivur_uziveruvu.h"

#include "creator3d.h"
#include "engine/protected_value.h"
#include "engine/script_helpers.h"
#include "engine/script_world.h"
#include "platform/image/decode_rgba.h"
#include "platform/main_loop.h"
#include "services/buffers.h"

#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

using namespace creator_args;
using Call = const ScriptCall&;
using Bridge = RovivurUZIveruvu&;

// Rejection messages: the first for a stale buffer or a failed decode, the second for when the
// layer cannot make the texture.
constexpr std::string_view kDecodeFailed = "Failed to create texture";
constexpr std::string_view kTextureFailed = "Failed to create OpenGL texture";

// Shared through a shared_ptr by the worker and the posted main-loop callbacks; either callback
// may be empty.
struct TextureRequest {
  ProtectedValue onSuccess;
  ProtectedValue onError;

  bool worldAlive() const {
    // The world is judged by whichever callback exists; with neither, the request counts as dead
    // and finish does nothing.
    const ProtectedValue& any = onSuccess ? onSuccess : onError;
    return any && !isWorldReleased(any.context());
  }
  void reject(std::string_view message) const {
    // Rejects only into a live world, and only when the stored value is a function.
    if (onError && !isWorldReleased(onError.context()) &&
        JSObjectIsFunction(onError.context(), onError.object())) {
      call_reject(onError.context(), onError.value(), message);
    }
  }
  void resolve(creator3d::TextureId texture, uint32_t width, uint32_t height) const {
    if (!onSuccess || isWorldReleased(onSuccess.context())) return;
    JSContextRef context = onSuccess.context();
    // The script receives the texture id, width and height, in that order.
    const JSValueRef arguments[] = {JSValueMakeNumber(context, texture), JSValueMakeNumber(context, width),
                                    JSValueMakeNumber(context, height)};
    onSuccess.call(arguments);
  }
};

// Main loop: the decoded image becomes a texture, unless the world that asked is gone.
void finish(const TextureRequest& request, const std::optional<platform::image::DecodedRGBA>& image) {
  // The world may have been released while the worker decoded.
  if (!request.worldAlive()) return;
  if (!image) {
    request.reject(kDecodeFailed);
    return;
  }
  const auto width = static_cast<uint32_t>(image->width);
  const auto height = static_cast<uint32_t>(image->height);
  // Four bytes per pixel, widened to size_t before multiplying: a 2 by 3 image gives 24 bytes.
  const auto texture =
      creator3d::tryCreateTextureFromRGBA(image->pixels.get(), size_t{width} * height * 4, width, height);
  if (!texture) {
    request.reject(kTextureFailed);
    return;
  }
  request.resolve(*texture, width, height);
}

JSValueRef createTexture(Bridge, Call call) {
  const int64_t buffer = bufferId(call, 0);
  auto request = std::make_shared<TextureRequest>();
  // A non-function callback argument leaves its slot empty rather than protected.
  if (call.function(1) != nullptr) request->onSuccess = ProtectedValue(call.context(), call.arg(1));
  if (call.function(2) != nullptr) request->onError = ProtectedValue(call.context(), call.arg(2));
  // Holding the shared_ptr keeps the bytes alive on the worker even if the store drops them.
  std::shared_ptr<const std::vector<uint8_t>> bytes = Buffers::share(buffer);
  if (!bytes) {
    Buffers::reportStale("createTexture", buffer);
    // Even a stale buffer is answered through the main loop, never inside the call.
    platform::postToMain([request] { request->reject(kDecodeFailed); });
    return call.undefined();
  }
  std::thread([request = std::move(request), bytes = std::move(bytes)]() mutable {
    auto image = std::make_shared<std::optional<platform::image::DecodedRGBA>>(platform::image::decodeRGBA(
        *bytes, [](int width, int height) {
          // The predicate accepts only sides from 1 to kMaxTextureSide.
          return width > 0 && height > 0 && static_cast<uint32_t>(width) <= creator3d::kMaxTextureSide &&
                 static_cast<uint32_t>(height) <= creator3d::kMaxTextureSide;
        }));
    // The encoded bytes are let go on the worker instead of waiting for the main-loop callback.
    bytes.reset();
    platform::postToMain([request = std::move(request), image = std::move(image)] { finish(*request, *image); });
  }).detach();
  return call.undefined();
}

constexpr CreatorMethod kTextureMethods[] = {
    {"createTexture", createTexture},
};

}  // namespace

std::span<const CreatorMethod> creatorTextureMethods() { return kTextureMethods; }

}  // namespace vantrel
