// `_creator` methods of glTF models: loading from the byte store, culling, the animation list and
// playback.
#include "bridges/rovivur_args.h"
#include "bridges/rovivur_uziveruvu.h"

#include "creator3d.h"
#include "engine/protected_value.h"
#include "engine/script_value.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "services/buffers.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vantrel {
namespace {

using namespace creator_args;
using Call = const ScriptCall&;
using Bridge = RovivurUZIveruvu&;

// Four bytes of duration, one length byte and at most 255 name bytes per animation.
constexpr size_t kBytesPerAnimation = 260;
constexpr double kMaxBufferId = 9007199254740991.0;  // 2^53 - 1

// A buffer id: a whole number a double holds exactly.
std::optional<int64_t> bufferId(Call call, size_t i) {
  // Unlike creator_args::bufferId, this version gives none for a non-number argument. Its bound is
  // 2^53 - 1, past which doubles skip whole numbers.
  if (!JSValueIsNumber(call.context(), call.arg(i))) return std::nullopt;
  const double value = call.number(i);
  if (!std::isfinite(value) || std::fabs(value) > kMaxBufferId || value != std::trunc(value)) return std::nullopt;
  return static_cast<int64_t>(value);
}

std::string seconds(double value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  // Fixed notation is used, so 0.25 gives "0.25". std::to_string is used only when the
  // 64-character buffer is too small.
  return written.ec == std::errc() ? std::string(text, written.ptr) : std::to_string(value);
}

// Runs on a later turn of the main loop, after the script call that asked for it.
void loadLater(int64_t buffer, const ProtectedValue& onLoaded) {
  const std::shared_ptr<const std::vector<uint8_t>> bytes = Buffers::share(buffer);
  if (!bytes) {
    // A buffer that is no longer in the store is reported, and the callback is not called.
    Buffers::reportStale("createGlb", buffer);
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  // Shared with the byte store: the layer keeps the bytes for clones without a copy of its own.
  const creator3d::EntityId root = creator3d::loadGlbShared(bytes);
  JSObjectRef function = onLoaded.object();
  // A second argument that is not a function still loads the model; only the callback is skipped.
  if (function != nullptr && JSObjectIsFunction(onLoaded.context(), function)) {
    const JSValueRef argument = JSValueMakeNumber(onLoaded.context(), root);
    onLoaded.call({&argument, 1});
  }
  // The measured time covers both the load and the callback.
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  platform::printLine("GLB load time: " + seconds(took.count()) + "s");
}

// The list buffer as script objects {duration, name}; names that are not UTF-8 read "".
nlohmann::json animationList(const std::vector<uint8_t>& buffer, size_t count) {
  nlohmann::json list = nlohmann::json::array();
  for (size_t i = 0; i < count; ++i) {
    float duration = 0;
    // The durations come first, four bytes each, and memcpy reads them at any alignment.
    std::memcpy(&duration, buffer.data() + 4 * i, sizeof duration);
    list.push_back({{"duration", static_cast<double>(duration)}, {"name", ""}});
  }
  // The names begin after the durations. With two animations, the first length byte is at offset
  // 8.
  size_t at = 4 * count;
  for (size_t i = 0; i < count && at < buffer.size(); ++i) {
    const size_t declared = buffer[at];
    at += 1;
    // A declared length that runs past the buffer is cut at its end. The loop stops once no bytes
    // remain, leaving any later names as "".
    const size_t length = std::min(declared, buffer.size() - at);
    const auto* name = reinterpret_cast<const gchar*>(buffer.data() + at);
    if (g_utf8_validate(name, static_cast<gssize>(length), nullptr)) list[i]["name"] = std::string(name, length);
    at += length;
  }
  return list;
}

constexpr CreatorMethod kGlbMethods[] = {
    {"createGlb",
     [](Bridge, Call call) {
       const auto buffer = bufferId(call, 0);
       if (!buffer) return call.undefined();
       // The ProtectedValue keeps the callback alive until the posted task runs. The script gets
       // undefined at once and receives the root id only through the callback.
       platform::postToMain([buffer = *buffer, onLoaded = ProtectedValue(call.context(), call.arg(1))] {
         loadLater(buffer, onLoaded);
       });
       return call.undefined();
     }},
    {"setGlbCulling",
     [](Bridge, Call call) {
       if (const auto root = id(call, 0)) creator3d::setGlbCulling(*root, call.boolean(1));
       return call.undefined();
     }},
    {"getGlbAnimations",
     [](Bridge, Call call) {
       const auto root = id(call, 0);
       const size_t count = root ? creator3d::getGlbAnimationsCount(*root) : 0;
       // An invalid root, or a model without animations, gives an empty array without asking the
       // layer for the list.
       if (count == 0) return makeJson(call.context(), nlohmann::json::array());
       // The buffer is zero-filled, so a length byte the layer leaves unwritten reads as an empty
       // name.
       std::vector<uint8_t> buffer(count * kBytesPerAnimation, 0);
       creator3d::getGlbAnimations(*root, static_cast<uint16_t>(count), buffer.data());
       return makeJson(call.context(), animationList(buffer, count));
     }},
    {"setAnimation",
     [](Bridge, Call call) {
       const auto root = id(call, 0);
       const auto animation = u16(call, 2);
       const auto speed = real(call, 3);
       // The arguments are root, the boolean, animation index and speed, in that order. Any
       // invalid one skips the call.
       if (root && animation && speed) creator3d::setAnimation(*root, call.boolean(1), *animation, *speed);
       return call.undefined();
     }},
    {"setAnimationTime",
     [](Bridge, Call call) {
       const auto root = id(call, 0);
       const auto animation = u16(call, 1);
       const auto time = real(call, 2);
       if (root && animation && time) creator3d::setAnimationTime(*root, *animation, *time);
       return call.undefined();
     }},
    {"getAnimationTime",
     [](Bridge, Call call) {
       const auto root = id(call, 0);
       // An invalid root reads as time 0.
       return call.result(root ? static_cast<double>(creator3d::getAnimationTime(*root)) : 0.0);
     }},
};

}  // namespace

std::span<const CreatorMethod> creatorGlbMethods() { return kGlbMethods; }

}  // namespace vantrel
