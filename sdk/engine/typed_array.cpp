/*
 * Finds the bytes a script typed array views. Each function checks the value's typed array kind
 * first; bytesOf then takes the backing store pointer, moves it by the view's byte offset and cuts
 * it to the view's byte length.
 */
#include "engine/typed_array.h"

#include "engine/script_value.h"

namespace vantrel {
namespace {

JSTypedArrayType kindOf(JSContextRef context, JSValueRef value) {
  // A null value counts as no typed array and never reaches the engine.
  if (value == nullptr) return kJSTypedArrayTypeNone;
  return JSValueGetTypedArrayType(context, value, nullptr);
}

std::span<uint8_t> bytesOf(JSContextRef context, JSObjectRef array) {
  JSValueRef exception = nullptr;
  auto* base = static_cast<uint8_t*>(JSObjectGetTypedArrayBytesPtr(context, array, &exception));
  // A detached array, or a pointer lookup that throws, gives an empty span.
  if (base == nullptr || exception != nullptr) return {};
  const size_t offset = JSObjectGetTypedArrayByteOffset(context, array, nullptr);
  // For new Uint8Array(buffer, 4, 8) the span below starts at base + 4 and holds 8 bytes.
  const size_t length = JSObjectGetTypedArrayByteLength(context, array, nullptr);
  // The bytes pointer is the start of the backing store; the view begins at its byte offset.
  return {base + offset, length};
}

}  // namespace

std::span<uint8_t> typedArrayBytes(JSContextRef context, JSValueRef value) {
  const JSTypedArrayType kind = kindOf(context, value);
  // An ArrayBuffer has a typed array kind of its own but is not a view, so it gives no bytes.
  if (kind == kJSTypedArrayTypeNone || kind == kJSTypedArrayTypeArrayBuffer) return {};
  return bytesOf(context, asObject(context, value));
}

std::optional<TypedArrayView> typedArrayView(JSContextRef context, JSValueRef value) {
  const JSTypedArrayType kind = kindOf(context, value);
  if (kind == kJSTypedArrayTypeNone || kind == kJSTypedArrayTypeArrayBuffer) return std::nullopt;
  JSObjectRef array = asObject(context, value);
  TypedArrayView view{bytesOf(context, array), 0};
  // A detached or empty array has no bytes and counts no elements.
  if (!view.bytes.empty()) view.length = JSObjectGetTypedArrayLength(context, array, nullptr);
  return view;
}

namespace detail {

std::span<uint8_t> typedArrayBytesOfKind(JSContextRef context, JSValueRef value, JSTypedArrayType kind) {
  const JSTypedArrayType actual = kindOf(context, value);
  // uint8_t also reads clamped byte arrays, whose elements are the same unsigned bytes.
  const bool matches = actual == kind || (kind == kJSTypedArrayTypeUint8Array &&
                                          actual == kJSTypedArrayTypeUint8ClampedArray);
  if (!matches) return {};
  return bytesOf(context, asObject(context, value));
}

}  // namespace detail
}  // namespace vantrel
