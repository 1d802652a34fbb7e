// `_creator` methods of materials, their parameters, and textures from canvases and videos.
#include "bridges/creator_canvas_handler.h"
#include "bridges/rovivur_args.h"
#include "bridges/rovivur_uziveruvu.h"

#include "creator3d.h"
#include "engine/typed_array.h"
#include "platform/video_frames.h"
#include "services/buffers.h"
#include "services/media_player_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace vantrel {
namespace {

using namespace creator_args;
using Call = const ScriptCall&;
using Bridge = RovivurUZIveruvu&;

// Buffer id → material: each package is built once per engine.
std::map<int64_t, creator3d::MaterialId>& materialCache() {
  // The cache lives for the whole process, and only forgetMaterialPackages empties it.
  static auto* cache = new std::map<int64_t, creator3d::MaterialId>();
  return *cache;
}

JSValueRef createMaterial(Bridge, Call call) {
  const int64_t buffer = bufferId(call, 0);
  auto& cache = materialCache();
  if (auto known = cache.find(buffer); known != cache.end()) {
    // A cached package only gets a new instance; the byte store is not read again for that buffer
    // id.
    return call.result(static_cast<double>(creator3d::createMaterialInstance(known->second)));
  }
  const std::shared_ptr<const std::vector<uint8_t>> bytes = Buffers::share(buffer);
  if (!bytes) {
    Buffers::reportStale("createMaterial", buffer);
    // Zero is the answer for no material, both here and when the layer refuses the bytes below.
    return call.result(0.0);
  }
  const auto material = creator3d::tryCreateMaterial(bytes->data(), bytes->size());
  if (!material) return call.result(0.0);  // refused: not cached, so a corrected buffer can be tried
  cache[buffer] = *material;
  return call.result(static_cast<double>(creator3d::createMaterialInstance(*material)));
}

// Instance id and name, then whatever the setter reads.
template <typename Set>
JSValueRef withInstance(Call call, Set set) {
  const auto instance = id(call, 0);
  if (!instance) return call.undefined();
  // The name is copied into a std::string, so the C string handed to `set` stays valid for the
  // whole call.
  const std::string name = call.text(1);
  set(*instance, name.c_str());
  return call.undefined();
}

JSValueRef setUniformRgb(Bridge, Call call) {
  return withInstance(call, [&](uint32_t instance, const char* name) {
    // The colour is read with id as a whole number up to UINT32_MAX, so a fractional or negative
    // colour changes nothing.
    if (const auto rgb = id(call, 2)) creator3d::setUniformRgb(instance, name, *rgb);
  });
}

// The floats of a Float32Array (its element count) or an ArrayBuffer (byte length / 4).
std::vector<float> floatValues(Call call, size_t i) {
  JSContextRef context = call.context();
  JSValueRef value = call.arg(i);
  if (!JSValueIsObject(context, value)) return {};
  // An ArrayBuffer has no element count, so its byte length is divided by four. For example, 10
  // bytes give 2 floats, and the last 2 bytes are dropped.
  if (JSValueGetTypedArrayType(context, value, nullptr) == kJSTypedArrayTypeArrayBuffer) {
    JSObjectRef buffer = JSValueToObject(context, value, nullptr);
    const size_t length = JSObjectGetArrayBufferByteLength(context, buffer, nullptr);
    const void* data = JSObjectGetArrayBufferBytesPtr(context, buffer, nullptr);
    // A null data pointer gives an empty vector, and memcpy runs only when there is something to
    // copy.
    std::vector<float> floats(data != nullptr ? length / sizeof(float) : 0);
    if (!floats.empty()) std::memcpy(floats.data(), data, floats.size() * sizeof(float));
    return floats;
  }
  // Any other object goes through getArrayPtrLen<float>, and its elements are copied into the
  // returned vector.
  const std::span<float> elements = getArrayPtrLen<float>(context, value);
  return {elements.begin(), elements.end()};
}

std::optional<canvas::StraightPixels> canvasPixels(Bridge bridge, Call call, size_t i) {
  // The canvas handler is held weakly; once it is gone, every canvas texture call gets no pixels.
  const std::shared_ptr<CreatorCanvasHandler> surfaces = bridge.canvas.lock();
  if (!surfaces) return std::nullopt;
  auto pixels = surfaces->straightRGBA(bufferId(call, i));
  // A missing surface, or one with zero or negative width or height, gives none, so the uint32_t
  // casts in the callers only see positive sizes.
  if (!pixels || pixels->width <= 0 || pixels->height <= 0) return std::nullopt;
  return pixels;
}

// Video frames reach the 3D layer as RGBA pixels; their texture is made at the first frame.
void giveTextureSink(MediaPlayerManager& players) {
  // The first function makes the texture, and the second uploads each frame into it, skipping
  // frames with a non-positive size.
  players.setTextureSink({[] { return creator3d::tryCreateExternalTexture(); },
                          [](uint32_t texture, const platform::VideoFrame& frame) {
                            if (frame.width <= 0 || frame.height <= 0) return;
                            creator3d::updateExternalTexture(texture, frame.rgba.data(), frame.rgba.size(),
                                                             static_cast<uint32_t>(frame.width),
                                                             static_cast<uint32_t>(frame.height));
                          }});
}

constexpr CreatorMethod kMaterialMethods[] = {
    {"createMaterial", createMaterial},
    {"setMaterial",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       const auto instance = id(call, 1);
       // The third argument is read with int32 rather than with the id checks used for the first
       // two.
       if (entity && instance) creator3d::setMaterial(*entity, *instance, call.int32(2));
       return call.undefined();
     }},
    {"getMaterial",
     [](Bridge, Call call) {
       const auto entity = id(call, 0);
       // An invalid entity gives 0 without asking the layer.
       return call.result(static_cast<double>(entity ? creator3d::getMaterial(*entity, call.int32(1)) : 0));
     }},
    {"setUniformColor", setUniformRgb},
    {"setUniformRgb", setUniformRgb},
    {"setUniformRgba",
     [](Bridge, Call call) {
       return withInstance(call, [&](uint32_t instance, const char* name) {
         if (const auto rgba = id(call, 2)) creator3d::setUniformRgba(instance, name, *rgba);
       });
     }},
    {"setUniformFloat",
     [](Bridge, Call call) {
       return withInstance(call, [&](uint32_t instance, const char* name) {
         if (const auto value = real(call, 2)) creator3d::setUniformFloat(instance, name, *value);
       });
     }},
    {"setUniformBoolean",
     [](Bridge, Call call) {
       return withInstance(call, [&](uint32_t instance, const char* name) {
         creator3d::setUniformBoolean(instance, name, call.boolean(2));
       });
     }},
    {"setUniformArray",
     [](Bridge, Call call) {
       return withInstance(call, [&](uint32_t instance, const char* name) {
         const std::vector<float> values = floatValues(call, 2);
         // As with the single-float setters, a value that is not finite changes nothing.
         if (!values.empty() && std::ranges::all_of(values, [](float v) { return std::isfinite(v); })) {
           creator3d::setUniformArray(instance, name, values.data(), static_cast<uint32_t>(values.size()));
         }
       });
     }},
    {"setUniformTexture",
     [](Bridge, Call call) {
       return withInstance(call, [&](uint32_t instance, const char* name) {
         const auto texture = id(call, 2);
         const auto wrapSR = u8(call, 3);
         const auto wrapT = u8(call, 4);
         // The texture id and both wrap values must be valid, and each wrap value must fit in a
         // byte.
         if (texture && wrapSR && wrapT) creator3d::setUniformTexture(instance, name, *texture, *wrapSR, *wrapT);
       });
     }},
    {"setUniformNull",
     [](Bridge, Call call) {
       return withInstance(call, [](uint32_t instance, const char* name) { creator3d::setUniformNull(instance, name); });
     }},
    {"createTextureFromCanvas",
     [](Bridge bridge, Call call) {
       const auto pixels = canvasPixels(bridge, call, 0);
       // Without pixels the answer is 0 and no texture is made.
       if (!pixels) return call.result(0.0);
       return call.result(static_cast<double>(creator3d::createTextureFromRGBA(
           pixels->data.data(), pixels->data.size(), static_cast<uint32_t>(pixels->width),
           static_cast<uint32_t>(pixels->height))));
     }},
    {"updateTextureFromCanvas",
     [](Bridge bridge, Call call) {
       const auto texture = id(call, 0);
       const auto pixels = canvasPixels(bridge, call, 1);
       // Both the texture id and the pixels must be valid for the update to run.
       if (texture && pixels) {
         creator3d::updateTextureFromRGBA(*texture, pixels->data.data(), pixels->data.size(),
                                          static_cast<uint32_t>(pixels->width), static_cast<uint32_t>(pixels->height));
       }
       return call.undefined();
     }},
    {"createMediaPlayerTexture",
     [](Bridge bridge, Call call) {
       // The sink is set again on every call, before createTexture, so the manager has one when it
       // makes the texture.
       giveTextureSink(bridge.mediaPlayers());
       const auto texture = bridge.mediaPlayers().createTexture(bufferId(call, 0));
       // When the player texture cannot be made, the answer is 0.
       return call.result(static_cast<double>(texture.value_or(0)));
     }},
};

}  // namespace

std::span<const CreatorMethod> creatorMaterialMethods() { return kMaterialMethods; }

// Clearing the cache makes every buffer id build its package again on its next createMaterial.
void forgetMaterialPackages() { materialCache().clear(); }

}  // namespace vantrel
