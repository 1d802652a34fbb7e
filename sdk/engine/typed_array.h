#pragma once
// In-place access to the elements of a script typed array, for the current call only.
// getArrayPtrLen reads arrays of T's own kind; ElementsAs reads any kind's bytes as T.
//
// The view starts at the typed array's byte offset (so a `subarray` reads its own elements) and
// never reaches past its byte length. An element type that does not match the typed array's kind
// (a Float32Array read as int32_t, say) gives an empty view, as does any value that is not a
// typed array: the calling bridge method then does nothing.

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace vantrel {

// The bytes of any typed array kind.
std::span<uint8_t> typedArrayBytes(JSContextRef context, JSValueRef value);

// A typed array of any kind: its bytes from its byte offset up to its byte length, and its own
// element count. Absent for anything else (plain arrays, ArrayBuffer and DataView included).
struct TypedArrayView {
  std::span<uint8_t> bytes;
  size_t length = 0;
};
std::optional<TypedArrayView> typedArrayView(JSContextRef context, JSValueRef value);

// The bytes of a typed array of any kind read as elements of T, whatever the array's own element
// type: byteLength / sizeof(T) of them, never past the byte length. Aligned bytes are read in
// place; bytes that are not aligned for T (a byte view at an odd offset) are copied first.
template <class T>
class ElementsAs {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // Absent for anything but a typed array.
  static std::optional<ElementsAs> read(JSContextRef context, JSValueRef value) {
    std::optional<TypedArrayView> view = typedArrayView(context, value);
    if (!view) return std::nullopt;
    ElementsAs elements;
    elements.length_ = static_cast<int64_t>(view->length);
    elements.count_ = static_cast<int64_t>(view->bytes.size() / sizeof(T));
    if (elements.count_ == 0) return elements;
    if (reinterpret_cast<uintptr_t>(view->bytes.data()) % alignof(T) != 0) {
      elements.copy_.resize(static_cast<size_t>(elements.count_));
      std::memcpy(elements.copy_.data(), view->bytes.data(), elements.copy_.size() * sizeof(T));
    } else {
      elements.data_ = reinterpret_cast<const T*>(view->bytes.data());
    }
    return elements;
  }

  // Never null, also when there are no elements.
  const T* data() const { return !copy_.empty() ? copy_.data() : data_ != nullptr ? data_ : &kNone; }
  int64_t count() const { return count_; }    // byteLength / sizeof(T)
  int64_t length() const { return length_; }  // the array's own element count

 private:
  static constexpr T kNone{};
  const T* data_ = nullptr;
  int64_t count_ = 0;
  int64_t length_ = 0;
  std::vector<T> copy_;
};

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
