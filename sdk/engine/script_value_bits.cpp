/*
 * Reads undefined, null, Booleans and numbers straight from the 64-bit word that the C API hands
 * over as a value, and marks as a cell any other word with no tag bits. It also sorts object cells
 * into arrays and ordinary objects by the type byte in the cell's header. Both readings are used
 * only after a one-time check against values made in a context. check tests the word encoding.
 * checkCells runs only once that passes, learns the array and object type bytes, and confirms that
 * other kinds differ from both. Each result is cached in a function-local static, so the first
 * context asked decides for every later call.
 */
#include "engine/script_value_bits.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vantrel {
namespace {

// Used as a mask. A word such as 0xfffe000000000007 has every one of these bits set and reads as
// the int32 7 from its low half.
constexpr uint64_t kNumberTag = 0xfffe000000000000ull;  // all set: a 32-bit integer
// A double is stored as its bits plus this amount. For 1.0 that is 0x3ff0000000000000 +
// 0x0002000000000000 = 0x3ff2000000000000, which sets some tag bits but not all of them, and
// readValueBits subtracts the offset again.
constexpr uint64_t kDoubleOffset = 1ull << 49;          // some set: a double moved by this
// All four constants below carry this bit, and readValueBits reads a word as a cell only when both
// this bit and the number tag bits are clear.
constexpr uint64_t kOtherTag = 0x2;
constexpr uint64_t kNull = 0x2;
constexpr uint64_t kFalse = 0x6;
constexpr uint64_t kTrue = 0x7;
constexpr uint64_t kUndefined = 0xa;

// The pointer is the word itself; check refuses outright where pointers are not 64 bits wide.
uint64_t wordOf(JSValueRef value) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value)); }

// The sign bit is compared so that -0.0 is not matched by 0.0, and any NaN matches any NaN.
bool reads(JSValueRef value, ValueBits::Kind kind, double number = 0, bool truth = false) {
  const ValueBits bits = readValueBits(value);
  if (bits.kind != kind) return false;
  if (kind == ValueBits::Kind::boolean) return bits.truth == truth;
  if (kind != ValueBits::Kind::number) return true;
  if (std::isnan(number)) return std::isnan(bits.number);
  return bits.number == number && std::signbit(bits.number) == std::signbit(number);
}

bool check(JSContextRef context) {
  if constexpr (sizeof(void*) != sizeof(uint64_t)) return false;
  // The samples sit on both sides of the int32 range and past 2^53, and include infinity and NaN,
  // so both number encodings are exercised.
  const double samples[] = {0.0, -0.0, 1.0, -1.0, 1.5, 2147483647.0, 2147483648.0, -2147483649.0, 9007199254740993.0,
                            1e300, -1e-300, std::numeric_limits<double>::infinity(), std::nan("")};
  for (double sample : samples) {
    if (!reads(JSValueMakeNumber(context, sample), ValueBits::Kind::number, sample)) return false;
  }
  // A number read back out of an array is tested too, since it comes from the array's storage
  // rather than from JSValueMakeNumber.
  JSValueRef integer = JSValueMakeNumber(context, 7);
  JSObjectRef array = JSObjectMakeArray(context, 1, &integer, nullptr);
  if (array == nullptr || !reads(JSObjectGetPropertyAtIndex(context, array, 0, nullptr), ValueBits::Kind::number, 7)) {
    return false;
  }
  return reads(JSValueMakeUndefined(context), ValueBits::Kind::undefined) &&
         reads(JSValueMakeNull(context), ValueBits::Kind::null) &&
         reads(JSValueMakeBoolean(context, true), ValueBits::Kind::boolean, 0, true) &&
         reads(JSValueMakeBoolean(context, false), ValueBits::Kind::boolean, 0, false) &&
         reads(array, ValueBits::Kind::cell);
}

// A cell begins with its 32-bit shape (structure) number, its indexing byte and its type byte.
constexpr size_t kIndexingOffset = 4;
constexpr size_t kTypeOffset = 5;

uint8_t typeByte(JSValueRef cell) { return reinterpret_cast<const uint8_t*>(cell)[kTypeOffset]; }
uint8_t indexingByte(JSValueRef cell) { return reinterpret_cast<const uint8_t*>(cell)[kIndexingOffset]; }
// memcpy reads the first four bytes without an unaligned or type-punned load.
uint32_t shapeWord(JSValueRef cell) {
  uint32_t word = 0;
  std::memcpy(&word, cell, sizeof word);
  return word;
}

// While known is false, cellKindOf reports other for every object.
struct CellTypes {
  bool known = false;
  uint8_t array = 0;
  uint8_t object = 0;
};

// Arrays of every storage (empty, integers, doubles, objects) share one type byte, ordinary
// objects another, and no function, date, error, regular expression or text has either.
CellTypes checkCells(JSContextRef context) {
  CellTypes types;
  // Cell memory is read only where the value encoding has already checked out.
  if (!valueBitsKnown(context)) return types;
  JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
  JSObjectRef withName = JSObjectMake(context, nullptr, nullptr);
  JSObjectRef alike = JSObjectMake(context, nullptr, nullptr);
  JSStringRef name = JSStringCreateWithUTF8CString("name");
  JSObjectSetProperty(context, withName, name, JSValueMakeNumber(context, 1), kJSPropertyAttributeNone, nullptr);
  JSObjectSetProperty(context, alike, name, JSValueMakeNumber(context, 2), kJSPropertyAttributeNone, nullptr);
  JSStringRelease(name);
  // Objects given the same names one after another share a shape; others do not; none of them has
  // indexed properties.
  if (shapeWord(withName) != shapeWord(alike) || shapeWord(withName) == shapeWord(object) ||
      indexingByte(object) != 0 || indexingByte(withName) != 0 || shapeWord(object) == 0) {
    return types;
  }
  // One array is built for each storage kind: empty, integers, doubles and objects.
  const JSValueRef integers[] = {JSValueMakeNumber(context, 1), JSValueMakeNumber(context, 2)};
  const JSValueRef doubles[] = {JSValueMakeNumber(context, 1.5)};
  const JSValueRef objects[] = {object};
  const JSObjectRef arrays[] = {JSObjectMakeArray(context, 0, nullptr, nullptr),
                                JSObjectMakeArray(context, 2, integers, nullptr),
                                JSObjectMakeArray(context, 1, doubles, nullptr),
                                JSObjectMakeArray(context, 1, objects, nullptr)};
  const JSObjectRef ordinary[] = {object, withName};
  JSStringRef text = JSStringCreateWithUTF8CString("text");
  const JSValueRef others[] = {JSObjectMakeFunctionWithCallback(context, nullptr, nullptr),
                               JSObjectMakeDate(context, 0, nullptr, nullptr),
                               JSObjectMakeError(context, 0, nullptr, nullptr),
                               JSObjectMakeRegExp(context, 0, nullptr, nullptr),
                               JSValueMakeString(context, text)};
  JSStringRelease(text);
  for (JSObjectRef array : arrays) {
    if (array == nullptr || !JSValueIsArray(context, array) || typeByte(array) != typeByte(arrays[0])) return types;
  }
  for (JSObjectRef one : ordinary) {
    if (JSValueIsArray(context, one) || JSObjectIsFunction(context, one) || typeByte(one) != typeByte(object)) {
      return types;
    }
  }
  types.array = typeByte(arrays[0]);
  types.object = typeByte(object);
  // Equal bytes could not tell arrays from ordinary objects, so the check fails.
  if (types.array == types.object) return types;
  for (JSValueRef other : others) {
    if (other == nullptr || typeByte(other) == types.array || typeByte(other) == types.object) return types;
  }
  types.known = true;
  return types;
}

// The static is built on the first call; later contexts reuse that result without being checked.
const CellTypes& cellTypes(JSContextRef context) {
  static const CellTypes types = checkCells(context);
  return types;
}

}  // namespace

CellKind cellKindOf(JSContextRef context, JSObjectRef object) {
  const CellTypes& types = cellTypes(context);
  if (!types.known) return CellKind::other;
  const uint8_t type = typeByte(object);
  if (type == types.array) return CellKind::array;
  if (type == types.object) return CellKind::object;
  return CellKind::other;
}

uint32_t ordinaryShapeOf(JSContextRef context, JSObjectRef object) {
  // An ordinary object with a nonzero indexing byte has indexed properties, so it gets 0 like any
  // non-ordinary object.
  if (cellKindOf(context, object) != CellKind::object || indexingByte(object) != 0) return 0;
  return shapeWord(object);
}

bool valueBitsKnown(JSContextRef context) {
  static const bool known = check(context);
  return known;
}

ValueBits readValueBits(JSValueRef value) {
  const uint64_t word = wordOf(value);
  ValueBits bits;
  // The all-tags test must come first, because an int32 word also satisfies the some-tags test
  // below.
  if ((word & kNumberTag) == kNumberTag) {
    bits.kind = ValueBits::Kind::number;
    bits.number = static_cast<int32_t>(static_cast<uint32_t>(word));
  } else if ((word & kNumberTag) != 0) {
    bits.kind = ValueBits::Kind::number;
    // Subtracting the offset restores the double's exact bits.
    bits.number = std::bit_cast<double>(word - kDoubleOffset);
  } else if (word == kUndefined) {
    bits.kind = ValueBits::Kind::undefined;
  } else if (word == kNull) {
    bits.kind = ValueBits::Kind::null;
  } else if (word == kFalse || word == kTrue) {
    bits.kind = ValueBits::Kind::boolean;
    bits.truth = word == kTrue;
  } else if (word != 0 && (word & (kNumberTag | kOtherTag)) == 0) {
    bits.kind = ValueBits::Kind::cell;
  }
  return bits;
}

}  // namespace vantrel
