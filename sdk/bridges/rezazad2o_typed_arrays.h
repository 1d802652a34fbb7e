#pragma once
// Typed arrays as the 2D engine reads them: the bytes of any typed-array kind, from the view's
// byte offset and never past its byte length, read as the engine's 4-byte element type. Views
// whose bytes are not 4-byte aligned are copied; the others are read in place.

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

namespace vantrel {

template <class T>
class EngineElements {
  static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);

 public:
  const T* data() const { return copy_.empty() ? data_ : copy_.data(); }
  int64_t count() const { return count_; }               // byteLength ÷ 4
  int64_t length() const { return length_; }            // the array's own element count

  // Absent for anything but a typed array (plain arrays, ArrayBuffer and DataView included).
  static std::optional<EngineElements> read(JSContextRef context, JSValueRef value) {
    JSValueRef exception = nullptr;
    const JSTypedArrayType type = JSValueGetTypedArrayType(context, value, &exception);
    if (exception != nullptr || type == kJSTypedArrayTypeNone || type == kJSTypedArrayTypeArrayBuffer) {
      return std::nullopt;
    }
    JSObjectRef array = JSValueToObject(context, value, nullptr);
    if (array == nullptr) return std::nullopt;
    EngineElements elements;
    // The bytes pointer is the buffer's start: the view begins at its byte offset.
    const auto* bytes = static_cast<const uint8_t*>(JSObjectGetTypedArrayBytesPtr(context, array, nullptr));
    if (bytes != nullptr) bytes += JSObjectGetTypedArrayByteOffset(context, array, nullptr);
    const size_t byteLength = bytes != nullptr ? JSObjectGetTypedArrayByteLength(context, array, nullptr) : 0;
    elements.length_ = bytes != nullptr ? static_cast<int64_t>(JSObjectGetTypedArrayLength(context, array, nullptr)) : 0;
    elements.count_ = static_cast<int64_t>(byteLength / sizeof(T));
    if (elements.count_ == 0) {
      elements.data_ = &kNone;
    } else if (reinterpret_cast<uintptr_t>(bytes) % alignof(T) != 0) {
      elements.copy_.resize(static_cast<size_t>(elements.count_));
      std::memcpy(elements.copy_.data(), bytes, static_cast<size_t>(elements.count_) * sizeof(T));
    } else {
      elements.data_ = reinterpret_cast<const T*>(bytes);
    }
    return elements;
  }

 private:
  static constexpr T kNone{};
  const T* data_ = nullptr;
  int64_t count_ = 0;
  int64_t length_ = 0;
  std::vector<T> copy_;
};

}  // namespace vantrel
