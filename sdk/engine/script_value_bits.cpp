#include "engine/script_value_bits.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vantrel {
namespace {

constexpr uint64_t kNumberTag = 0xfffe000000000000ull;  // all set: a 32-bit integer
constexpr uint64_t kDoubleOffset = 1ull << 49;          // some set: a double moved by this
constexpr uint64_t kOtherTag = 0x2;
constexpr uint64_t kNull = 0x2;
constexpr uint64_t kFalse = 0x6;
constexpr uint64_t kTrue = 0x7;
constexpr uint64_t kUndefined = 0xa;

uint64_t wordOf(JSValueRef value) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value)); }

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
  const double samples[] = {0.0, -0.0, 1.0, -1.0, 1.5, 2147483647.0, 2147483648.0, -2147483649.0, 9007199254740993.0,
                            1e300, -1e-300, std::numeric_limits<double>::infinity(), std::nan("")};
  for (double sample : samples) {
    if (!reads(JSValueMakeNumber(context, sample), ValueBits::Kind::number, sample)) return false;
  }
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

}  // namespace

bool valueBitsKnown(JSContextRef context) {
  static const bool known = check(context);
  return known;
}

ValueBits readValueBits(JSValueRef value) {
  const uint64_t word = wordOf(value);
  ValueBits bits;
  if ((word & kNumberTag) == kNumberTag) {
    bits.kind = ValueBits::Kind::number;
    bits.number = static_cast<int32_t>(static_cast<uint32_t>(word));
  } else if ((word & kNumberTag) != 0) {
    bits.kind = ValueBits::Kind::number;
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
