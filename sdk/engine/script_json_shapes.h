#pragma once
// How JSON.stringify sees a script object: an array (a Proxy of one too), an object whose own
// enumerable names it writes, or a Number, String, Boolean or BigInt object that it writes as its
// value. The engine's own prototypes and functions are found from values made here, not through
// the world's globals; plain objects and arrays, the common case, are told apart without calling
// into the script at all.

#include "engine/script_value.h"

#include <JavaScriptCore/JavaScript.h>

#include <vector>

namespace vantrel {

class ScriptJsonShapes {
 public:
  explicit ScriptJsonShapes(JSContextRef context);
  ~ScriptJsonShapes();
  ScriptJsonShapes(const ScriptJsonShapes&) = delete;
  ScriptJsonShapes& operator=(const ScriptJsonShapes&) = delete;

  struct Shape {
    enum class Kind { array, object, wrapper } kind = Kind::object;
    bool plain = false;              // a plain object or an array: no Proxy, nothing of a class
    JSValueRef primitive = nullptr;  // a wrapper's value as JSON reads it
  };
  // The shape of an object that is neither a function nor an array of the engine's own (a Proxy
  // of one is found here); false with the exception when asking threw (a revoked Proxy, a Number
  // object whose valueOf throws).
  bool shapeOf(JSObjectRef object, Shape& shape, JSValueRef* exception);

  // An object's names, held until it goes.
  class OwnNames {
   public:
    OwnNames() = default;
    ~OwnNames();
    OwnNames(const OwnNames&) = delete;
    OwnNames& operator=(const OwnNames&) = delete;
    size_t size() const { return list_ != nullptr ? JSPropertyNameArrayGetCount(list_) : owned_.size(); }
    JSStringRef operator[](size_t index) const {
      return list_ != nullptr ? JSPropertyNameArrayGetNameAtIndex(list_, index) : owned_[index];
    }
    // Names known to be the object's, held here as well (what holds them may let them go first).
    void take(const std::vector<JSStringRef>& names) {
      owned_.reserve(names.size());
      for (JSStringRef name : names) owned_.push_back(JSStringRetain(name));
    }

   private:
    friend class ScriptJsonShapes;
    JSPropertyNameArrayRef list_ = nullptr;
    std::vector<JSStringRef> owned_;
  };

  // The names JSON writes for an object of that shape: a plain object's enumerable names (its
  // own while Object.prototype holds none), else Object.keys, which asks a Proxy. False with the
  // exception when asking threw.
  bool ownNames(JSObjectRef object, bool plain, OwnNames& names, JSValueRef* exception);
  // Whether the object's prototype, as the object holds it, is Object.prototype.
  bool isPlain(JSObjectRef object) const { return JSObjectGetPrototype(context_, object) == objectPrototype_; }
  // Whether a plain object's enumerable names are its own alone: Object.prototype holds none.
  bool plainNamesAreOwn() const { return plainNamesAreOwn_; }

 private:
  struct Wrapper {
    JSValueRef prototype = nullptr;
    JSObjectRef valueOf = nullptr;  // throws unless given a wrapper of its kind
  };
  bool unwrap(JSObjectRef object, JSValueRef prototype, Shape& shape, JSValueRef* exception);
  JSObjectRef intrinsic(JSValueRef prototype, const char* constructorFunction, const char* ownFunction);
  void keep(JSValueRef value);
  void lookUp();  // the rest, when first needed

  JSContextRef context_;
  JSValueRef objectPrototype_ = nullptr;
  bool plainNamesAreOwn_ = true;
  bool lookedUp_ = false;  // the rest is found when first needed
  JSObjectRef keys_ = nullptr;     // Object.keys
  JSObjectRef isArray_ = nullptr;  // Array.isArray
  std::vector<Wrapper> wrappers_;  // Number, String, Boolean, BigInt
  std::vector<JSValueRef> kept_;   // protected while this lasts
};

}  // namespace vantrel
