/*
 * Classifies script objects as JSON.stringify needs: plain objects whose prototype is the engine's
 * own Object.prototype, arrays (a Proxy of one found through Array.isArray), Number, String,
 * Boolean and BigInt wrappers with the primitive JSON writes, and other objects. The constructor
 * captures Object.prototype from a freshly made object; Object.keys, Array.isArray and the four
 * wrapper prototypes with their valueOf functions are found by lookUp only when a non-plain object
 * or a non-own name list is first asked for. Each engine value found is protected through keep and
 * unprotected through the same context in the destructor. ownNames fills OwnNames either with the
 * engine's copied name array or with strings read from Object.keys.
 */
#include "engine/script_json_shapes.h"

#include <cmath>

namespace vantrel {
namespace {

// Steps up a prototype chain when looking for a wrapper's prototype; chains are a few steps long.
constexpr int kMaxPrototypeSteps = 64;

// These values index wrappers_, which lookUp fills from its samples in this same order; reordering
// one without the other mismatches kinds in unwrap.
enum WrapperKind : size_t { kNumber, kString, kBoolean, kBigInt };

// Any exception from the get is dropped, and a null result reaches asObject at the callers, which
// yields null.
JSValueRef property(JSContextRef context, JSObjectRef object, const char* name) {
  const ScriptString key(name);
  JSValueRef ignored = nullptr;
  return JSObjectGetProperty(context, object, key.get(), &ignored);
}

JSValueRef callWith(JSContextRef context, JSObjectRef function, JSObjectRef self, JSValueRef argument,
                    JSValueRef* exception) {
  // A null argument makes a call with no arguments, as for valueOf; otherwise exactly one is
  // passed.
  return JSObjectCallAsFunction(context, function, self, argument ? 1 : 0, argument ? &argument : nullptr, exception);
}

}  // namespace

ScriptJsonShapes::ScriptJsonShapes(JSContextRef context) : context_(context) {
  // Taken from a new empty object rather than the global Object, so replacing that global does not
  // change what counts as plain.
  objectPrototype_ = JSObjectGetPrototype(context_, JSObjectMake(context_, nullptr, nullptr));
  keep(objectPrototype_);
  // Names on Object.prototype itself would show in every plain object's list of names.
  JSPropertyNameArrayRef inherited = JSObjectCopyPropertyNames(context_, asObject(context_, objectPrototype_));
  // Copied names include inherited enumerable ones; if Object.prototype holds any, a plain
  // object's copy would list them, so ownNames uses Object.keys instead. This is checked once, at
  // construction.
  plainNamesAreOwn_ = JSPropertyNameArrayGetCount(inherited) == 0;
  JSPropertyNameArrayRelease(inherited);
}

ScriptJsonShapes::~ScriptJsonShapes() {
  for (JSValueRef value : kept_) JSValueUnprotect(context_, value);
}

void ScriptJsonShapes::keep(JSValueRef value) {
  JSValueProtect(context_, value);
  kept_.push_back(value);
}

JSObjectRef ScriptJsonShapes::intrinsic(JSValueRef prototype, const char* constructorFunction,
                                        const char* ownFunction) {
  JSObjectRef holder = asObject(context_, prototype);
  if (holder == nullptr) return nullptr;
  JSValueRef found = nullptr;
  if (ownFunction != nullptr) {
    found = property(context_, holder, ownFunction);
  } else if (JSObjectRef constructor = asObject(context_, property(context_, holder, "constructor"))) {
    found = property(context_, constructor, constructorFunction);
  }
  JSObjectRef function = found ? asObject(context_, found) : nullptr;
  if (function == nullptr || !JSObjectIsFunction(context_, function)) return nullptr;
  keep(function);
  return function;
}

void ScriptJsonShapes::lookUp() {
  if (lookedUp_) return;
  // Set before the lookups, so they run once; whatever was not found stays null and its feature is
  // skipped later.
  lookedUp_ = true;
  keys_ = intrinsic(objectPrototype_, "keys", nullptr);
  isArray_ = intrinsic(JSObjectGetPrototype(context_, JSObjectMakeArray(context_, 0, nullptr, nullptr)), "isArray",
                       nullptr);
  // One primitive per wrapper kind in WrapperKind order; converting each to an object gives a
  // wrapper whose prototype is the engine's own. A null sample leaves that kind with a null
  // prototype, never matched.
  const JSValueRef samples[] = {JSValueMakeNumber(context_, 0), JSValueMakeString(context_, ScriptString("").get()),
                                JSValueMakeBoolean(context_, false), JSBigIntCreateWithDouble(context_, 0, nullptr)};
  for (JSValueRef sample : samples) {
    JSObjectRef wrapper = sample ? JSValueToObject(context_, sample, nullptr) : nullptr;
    const JSValueRef kind = wrapper ? JSObjectGetPrototype(context_, wrapper) : nullptr;
    if (kind != nullptr) keep(kind);
    wrappers_.push_back({kind, kind ? intrinsic(kind, nullptr, "valueOf") : nullptr});
  }
}

bool ScriptJsonShapes::shapeOf(JSObjectRef object, Shape& shape, JSValueRef* exception) {
  // The prototype as the object holds it: a Proxy's is none, so a Proxy is never plain.
  const JSValueRef prototype = JSObjectGetPrototype(context_, object);
  // The common plain case returns here without calling into the script.
  shape.plain = prototype == objectPrototype_;
  shape.kind = Shape::Kind::object;
  if (shape.plain) return true;
  lookUp();
  if (isArray_ != nullptr) {
    // Array.isArray sees through a Proxy to its target and throws for a revoked one, which reaches
    // the caller as false.
    const JSValueRef answer = callWith(context_, isArray_, nullptr, object, exception);
    if (*exception != nullptr) return false;
    if (JSValueToBoolean(context_, answer)) {
      shape.kind = Shape::Kind::array;
      return true;
    }
  }
  return unwrap(object, prototype, shape, exception);
}

// A wrapper is known by its prototype and proven by its kind's valueOf, which throws for anything
// else. JSON reads a Number object through its number conversion and a String object through its
// text conversion (both may run the object's own methods), a Boolean or BigInt object's value as
// it is.
bool ScriptJsonShapes::unwrap(JSObjectRef object, JSValueRef prototype, Shape& shape, JSValueRef* exception) {
  JSValueRef step = prototype;
  // The walk ends at null, at a non-object, or after kMaxPrototypeSteps steps, so a class
  // extending Number still matches Number's prototype a few levels up.
  for (int i = 0; i < kMaxPrototypeSteps && step != nullptr && JSValueIsObject(context_, step); ++i) {
    for (size_t kind = 0; kind < wrappers_.size(); ++kind) {
      const Wrapper& wrapper = wrappers_[kind];
      if (wrapper.prototype == nullptr || step != wrapper.prototype) continue;
      if (wrapper.valueOf == nullptr) return true;
      JSValueRef notWrapper = nullptr;
      const JSValueRef value = callWith(context_, wrapper.valueOf, object, nullptr, &notWrapper);
      // valueOf throwing means the object inherits from the prototype without holding a value,
      // e.g. Object.create(Number.prototype), so it stays an ordinary object.
      if (notWrapper != nullptr) return true;  // of that prototype but no wrapper: an object
      shape.kind = Shape::Kind::wrapper;
      if (kind == kNumber) {
        // This conversion may run the object's own valueOf, so a Number object whose valueOf
        // returns 7 yields 7, not its held value; a throw reaches the caller.
        const double number = JSValueToNumber(context_, object, exception);
        shape.primitive = JSValueMakeNumber(context_, number);
      } else if (kind == kString) {
        JSStringRef text = JSValueToStringCopy(context_, object, exception);
        shape.primitive = text ? JSValueMakeString(context_, text) : nullptr;
        if (text != nullptr) JSStringRelease(text);
      } else {
        // Boolean and BigInt take the intrinsic valueOf result, so methods the object overrides
        // are not consulted.
        shape.primitive = value;
      }
      return *exception == nullptr;
    }
    step = JSObjectGetPrototype(context_, JSValueToObject(context_, step, nullptr));
  }
  // No wrapper prototype within the steps: the shape stays an ordinary object.
  return true;
}

ScriptJsonShapes::OwnNames::~OwnNames() {
  if (list_ != nullptr) JSPropertyNameArrayRelease(list_);
  for (JSStringRef name : owned_) JSStringRelease(name);
}

bool ScriptJsonShapes::ownNames(JSObjectRef object, bool plain, OwnNames& names, JSValueRef* exception) {
  // The lazy lookups are needed only when the engine's name copy cannot be used, so plain objects
  // skip them while Object.prototype holds no enumerable names.
  if (!plain || !plainNamesAreOwn_) lookUp();
  if ((plain && plainNamesAreOwn_) || keys_ == nullptr) {
    // Also reached when Object.keys was not found, for any object, even where inherited names
    // would be listed.
    names.list_ = JSObjectCopyPropertyNames(context_, object);
    return true;
  }
  const JSValueRef list = callWith(context_, keys_, nullptr, object, exception);
  if (*exception != nullptr) return false;
  JSObjectRef array = asObject(context_, list);
  // A non-object result counts as no names; a non-finite length ends the loop at once.
  const double count = array ? JSValueToNumber(context_, property(context_, array, "length"), nullptr) : 0;
  for (double i = 0; std::isfinite(count) && i < count; ++i) {
    const JSValueRef name = JSObjectGetPropertyAtIndex(context_, array, static_cast<unsigned>(i), nullptr);
    // Read and conversion exceptions are dropped and such names skipped, so fewer names than
    // length may result; each copy is owned and released by OwnNames.
    JSStringRef text = name ? JSValueToStringCopy(context_, name, nullptr) : nullptr;
    if (text != nullptr) names.owned_.push_back(text);
  }
  return true;
}

}  // namespace vantrel
