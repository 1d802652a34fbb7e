#pragma once
// Numbers, Booleans, null and undefined read from a script value without a call into the engine.
//
// Most calls into the engine take its lock, which here costs more than reading a number does: a
// walk over a million numbers would spend most of its time there. The engine keeps these values
// in the value itself (a 64-bit word: tagged 32-bit integers, doubles moved by 2^49, and four
// small constants), and its C API hands that word over as the value. Whether this engine does is
// checked once against values it made; where it does not, every value is reported `unknown` and
// the caller asks the engine as before.

#include <JavaScriptCore/JavaScript.h>

namespace vantrel {

struct ValueBits {
  enum class Kind { unknown, undefined, null, boolean, number, cell } kind = Kind::unknown;
  bool truth = false;  // a Boolean's value
  double number = 0;   // a number's value
};

// Whether the values of `context`'s engine are encoded as readValueBits expects; checked on the
// first call only, with values made in that context.
bool valueBitsKnown(JSContextRef context);

// What the value's word says: `cell` for anything kept on the engine's heap (an object, a text,
// a symbol, a BigInt), `unknown` for a word this does not read (the caller asks the engine).
// Only for values of an engine where valueBitsKnown is true.
ValueBits readValueBits(JSValueRef value);

}  // namespace vantrel
