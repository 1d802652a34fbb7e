/*
 * Binds the canvas bridge's script methods to the canvas core. Each lambda reads its arguments
 * from the script call and turns script numbers into ids with clamping. It then calls the
 * handler's canvas and hands the answer back as a number, an array or a callback. rasterize pairs
 * a float command stream taken from a typed array with a text table read from a script array.
 * loadImage and toFile answer through the success and failure functions passed as arguments, not
 * by return value. toFile moves the encoded bytes into the byte store and passes on the new buffer
 * id.
 */
#include "bridges/creator_canvas_handler.h"

#include "engine/script_value.h"
#include "engine/script_world.h"
#include "engine/typed_array.h"
#include "services/buffers.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// Texts beyond this many in one stream read as the empty text.
constexpr double kMaxTexts = 65536;

// A script number as a 64-bit surface or buffer id: truncated, NaN as 0, clamped to the range.
int64_t toInteger(double value) {
  if (std::isnan(value)) return 0;
  // The bounds sit just under 2^63, so every value reaching the cast fits: 1e19 gives INT64_MAX,
  // 3.9 gives 3 and -2.5 gives -2.
  if (value >= 9.2e18) return INT64_MAX;
  if (value <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(value);
}

// The text table: every element by the script's own string conversion, up to the array's own
// length (capped).
std::vector<std::string> readTexts(JSContextRef context, JSValueRef value) {
  std::vector<std::string> texts;
  JSObjectRef array = asObject(context, value);
  if (array == nullptr) return texts;
  const double length = JSValueToNumber(context, getProperty(context, array, "length"), nullptr);
  // The negated test also rejects NaN, zero, negative lengths and a length that is not a number.
  if (!(length >= 1)) return texts;
  // A length of 2.7 reads two texts, and a length of 1e9 reads 65536.
  const auto count = static_cast<unsigned>(std::min(std::trunc(length), kMaxTexts));
  texts.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    JSValueRef exception = nullptr;
    JSValueRef element = JSObjectGetPropertyAtIndex(context, array, i, &exception);
    // A throwing element getter is reported and its slot holds the text of undefined, so each
    // later text keeps its index.
    if (exception != nullptr) {
      reportException(context, exception);
      element = JSValueMakeUndefined(context);
    }
    texts.push_back(toText(context, element));
  }
  return texts;
}

// Builds a plain script array of the given numbers in order; measureText uses it for width, ascent
// and descent.
JSValueRef numbers(JSContextRef context, std::initializer_list<double> values) {
  std::vector<JSValueRef> elements;
  for (double value : values) elements.push_back(JSValueMakeNumber(context, value));
  return JSObjectMakeArray(context, elements.size(), elements.data(), nullptr);
}

}  // namespace

CreatorCanvasHandler::CreatorCanvasHandler() : CreatorCanvasHandler(nullptr) {}

CreatorCanvasHandler::CreatorCanvasHandler(std::shared_ptr<canvas::FontLookup> fonts) : canvas_(std::move(fonts)) {
  defineMethods();
}

void CreatorCanvasHandler::defineMethods() {
  using Self = CreatorCanvasHandler;
  scriptClass_
      .method("rasterize", [](Self& self, const ScriptCall& call) {
        JSContextRef context = call.context();
        // Only a typed array view is accepted as the stream; a bare ArrayBuffer or any other value
        // answers 0 without rasterizing.
        if (JSValueGetTypedArrayType(context, call.arg(4), nullptr) == kJSTypedArrayTypeNone ||
            JSValueGetTypedArrayType(context, call.arg(4), nullptr) == kJSTypedArrayTypeArrayBuffer) {
          return call.result(0.0);
        }
        const int64_t surfaceId = toInteger(call.number(0));
        const double width = call.number(1);
        const double height = call.number(2);
        const double scale = call.number(3);
        const double n = call.number(5);
        // Texts first: their conversion runs script code, which must not run while the
        // stream's bytes are held.
        const std::vector<std::string> texts = readTexts(context, call.arg(6));
        std::span<uint8_t> bytes = typedArrayBytes(context, call.arg(4));
        // Whole floats only: a 10-byte view holds 2 floats.
        size_t count = bytes.size() / sizeof(float);
        // The count is checked against the array: a larger count replays what is there.
        if (!(n >= 1)) {
          count = 0;
        } else if (n < static_cast<double>(count)) {
          count = static_cast<size_t>(n);
        }
        std::vector<float> aligned;
        const float* floats = reinterpret_cast<const float*>(bytes.data());
        // A view starting at an odd byte offset cannot be read as floats in place, so the used
        // floats are copied into an aligned vector first.
        if (reinterpret_cast<uintptr_t>(bytes.data()) % alignof(float) != 0) {
          aligned.resize(count);
          std::memcpy(aligned.data(), bytes.data(), count * sizeof(float));
          floats = aligned.data();
        }
        const canvas::CommandStream stream{std::span<const float>(floats, count), texts};
        return call.result(static_cast<double>(self.canvas_.rasterize(surfaceId, width, height, scale, stream)));
      })
      .method("measureText", [](Self& self, const ScriptCall& call) {
        const canvas::TextMeasure measure = self.canvas_.measureText(call.text(0), call.text(1));
        return numbers(call.context(), {measure.width, measure.ascent, measure.descent});
      })
      .method("snapshot", [](Self& self, const ScriptCall& call) {
        return call.result(static_cast<double>(self.canvas_.snapshot(toInteger(call.number(0)))));
      })
      .method("loadImage", [](Self& self, const ScriptCall& call) {
        JSContextRef context = call.context();
        // A negative buffer id selects the SVG text in argument 0. Otherwise the bytes come from
        // the byte store; an unknown buffer leaves nothing loaded, so the failure function in
        // argument 3 runs.
        const int64_t bufferId = toInteger(call.number(1));
        std::optional<canvas::LoadedSurface> loaded;
        if (bufferId < 0) {
          loaded = self.canvas_.loadSvg(call.text(0));
        } else if (std::shared_ptr<const std::vector<uint8_t>> bytes = Buffers::share(bufferId)) {
          loaded = self.canvas_.loadEncoded(*bytes);
        }
        if (loaded) {
          const JSValueRef arguments[] = {JSValueMakeNumber(context, static_cast<double>(loaded->id)),
                                          JSValueMakeNumber(context, loaded->width),
                                          JSValueMakeNumber(context, loaded->height)};
          // The success function gets the new surface id, width and height.
          callValue(context, call.arg(2), arguments);
        } else {
          callValue(context, call.arg(3), {});
        }
        return call.undefined();
      })
      .method("toFile", [](Self& self, const ScriptCall& call) {
        JSContextRef context = call.context();
        std::optional<std::vector<uint8_t>> bytes = self.canvas_.encode(toInteger(call.number(0)), call.text(1));
        if (!bytes) {
          callValue(context, call.arg(3), {});
          return call.undefined();
        }
        // The size is read before the bytes are moved into the store, since the moved-from vector
        // no longer holds them.
        const auto byteCount = static_cast<double>(bytes->size());
        const int64_t bufferId = Buffers::adopt(std::move(*bytes));
        const JSValueRef arguments[] = {JSValueMakeNumber(context, static_cast<double>(bufferId)),
                                        JSValueMakeNumber(context, byteCount)};
        callValue(context, call.arg(2), arguments);
        return call.undefined();
      })
      .method("destroySurface", [](Self& self, const ScriptCall& call) {
        self.canvas_.destroySurface(toInteger(call.number(0)));
        return call.undefined();
      });
}

}  // namespace vantrel
