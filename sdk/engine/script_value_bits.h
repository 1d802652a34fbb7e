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

#include <cstdint>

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

// An object's kind as its cell says it, for the two kinds most values are made of: an array of
// the engine's own (never a function) and an ordinary object (no array, function or Proxy, nor
// a Number, String, Boolean or BigInt object). The cell's type byte is checked once against
// values the engine made, as above; `other` for every other object, and for all of them where the
// check failed (the caller asks the engine).
enum class CellKind { array, object, other };
CellKind cellKindOf(JSContextRef context, JSObjectRef object);

// The shape of an ordinary object without indexed properties, as its cell names it: two such
// objects of one shape have the same named properties, with the same attributes, in the same
// order. 0 for any other object. A shape number names one shape only while some object has it.
uint32_t ordinaryShapeOf(JSContextRef context, JSObjectRef object);

}  // namespace vantrel
