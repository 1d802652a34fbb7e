#pragma once
// In-place access to the elements of a script typed array, for the current call only.
//
// The view starts at the typed array's byte offset (so a `subarray` reads its own elements) and
// never reaches past its byte length. An element type that does not match the typed array's kind
// (a Float32Array read as int32_t, say) gives an empty view, as does any value that is not a
// typed array: the calling bridge method then does nothing.

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <span>

namespace vantrel {

// The bytes of any typed array kind.
std::span<uint8_t> typedArrayBytes(JSContextRef context, JSValueRef value);

namespace detail {
std::span<uint8_t> typedArrayBytesOfKind(JSContextRef context, JSValueRef value, JSTypedArrayType kind);

template <class T> constexpr JSTypedArrayType typedArrayKindOf();
template <> constexpr JSTypedArrayType typedArrayKindOf<int8_t>() { return kJSTypedArrayTypeInt8Array; }
template <> constexpr JSTypedArrayType typedArrayKindOf<uint8_t>() { return kJSTypedArrayTypeUint8Array; }
template <> constexpr JSTypedArrayType typedArrayKindOf<int16_t>() { return kJSTypedArrayTypeInt16Array; }
template <> constexpr JSTypedArrayType typedArrayKindOf<uint16_t>() { return kJSTypedArrayTypeUint16Array; }
template <> constexpr JSTypedArrayType typedArrayKindOf<int32_t>() { return kJSTypedArrayTypeInt32Array; }
template <> constexpr JSTypedArrayType typedArrayKindOf<uint32_t>() { return kJSTypedArrayTypeUint32Array; }
template <> constexpr JSTypedArrayType typedArrayKindOf<float>() { return kJSTypedArrayTypeFloat32Array; }
template <> constexpr JSTypedArrayType typedArrayKindOf<double>() { return kJSTypedArrayTypeFloat64Array; }
template <> constexpr JSTypedArrayType typedArrayKindOf<int64_t>() { return kJSTypedArrayTypeBigInt64Array; }
template <> constexpr JSTypedArrayType typedArrayKindOf<uint64_t>() { return kJSTypedArrayTypeBigUint64Array; }
}  // namespace detail

// The elements of a typed array whose kind holds T (uint8_t also reads a Uint8ClampedArray).
template <class T>
std::span<T> getArrayPtrLen(JSContextRef context, JSValueRef value) {
  std::span<uint8_t> bytes = detail::typedArrayBytesOfKind(context, value, detail::typedArrayKindOf<T>());
  return {reinterpret_cast<T*>(bytes.data()), bytes.size() / sizeof(T)};
}

// The first element, or null when there is no view (see above) or it is empty.
template <class T>
T* getArrayPtr(JSContextRef context, JSValueRef value) {
  std::span<T> elements = getArrayPtrLen<T>(context, value);
  return elements.empty() ? nullptr : elements.data();
}

}  // namespace vantrel
