#pragma once
// Defines a script class over one native object: methods and read-only properties by name.
// The native object lives once; each world gets its own wrapper object around it (wrap), which
// is what the engine sets as that world's global. Keep the ScriptClass as a member of the native
// object it wraps: once it is gone, wrappers left in worlds answer every call with undefined.
//
//   ScriptClass<Console> scriptClass{"Console"};
//   scriptClass.method("log", [](Console& console, const ScriptCall& call) {
//     console.log(call.text(0));  // a missing argument reads as "undefined"
//     return call.undefined();
//   });
//   context global "console" = scriptClass.wrap(context, console);

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vantrel {

// One call from a script into a native method: its arguments and result helpers.
class ScriptCall {
 public:
  ScriptCall(JSContextRef context, JSObjectRef thisObject, std::span<const JSValueRef> arguments)
      : context_(context), thisObject_(thisObject), arguments_(arguments) {}

  JSContextRef context() const { return context_; }
  JSObjectRef thisObject() const { return thisObject_; }
  size_t count() const { return arguments_.size(); }

  // Argument i, or undefined when the script passed fewer.
  JSValueRef arg(size_t i) const;
  // The script's string conversion: a missing argument reads as "undefined".
  std::string text(size_t i) const;
  // The script's number conversion: NaN for a missing argument or one that does not convert.
  double number(size_t i) const;
  // The script's ToInt32 (NaN and infinities read as 0), as integer parameters convert.
  int32_t int32(size_t i) const;
  bool boolean(size_t i) const;
  // A whole number in [0, limit): NaN, negative, fractional and too large values are refused.
  std::optional<uint32_t> index(size_t i, uint32_t limit = UINT32_MAX) const;
  // The argument as an object or a function; null when it is not one.
  JSObjectRef object(size_t i) const;
  JSObjectRef function(size_t i) const;

  JSValueRef undefined() const;
  JSValueRef null() const;
  JSValueRef result(double value) const;
  JSValueRef result(bool value) const;
  JSValueRef result(std::string_view text) const;
  JSValueRef result(const char* text) const { return result(std::string_view(text)); }
  // An absent text reaches the script as undefined.
  JSValueRef result(const std::optional<std::string>& text) const;

 private:
  JSContextRef context_;
  JSObjectRef thisObject_;
  std::span<const JSValueRef> arguments_;
};

class ScriptClassBase {
 public:
  ScriptClassBase(const ScriptClassBase&) = delete;
  ScriptClassBase& operator=(const ScriptClassBase&) = delete;

  const std::string& name() const;

  struct State;  // shared with the wrappers and methods that scripts hold

 protected:
  using Invoke = std::function<JSValueRef(void* native, const ScriptCall& call)>;
  using Get = std::function<JSValueRef(void* native, JSContextRef context)>;

  explicit ScriptClassBase(std::string name);
  ~ScriptClassBase();

  void addMethod(std::string name, Invoke invoke);
  void addProperty(std::string name, Get get);
  JSObjectRef makeWrapper(JSContextRef context, void* native);

 private:
  std::shared_ptr<State> state_;
};

template <class Native>
class ScriptClass : public ScriptClassBase {
 public:
  using Method = std::function<JSValueRef(Native& native, const ScriptCall& call)>;
  using Getter = std::function<JSValueRef(Native& native, JSContextRef context)>;

  explicit ScriptClass(std::string name) : ScriptClassBase(std::move(name)) {}

  // Methods and properties must all be declared before the first wrap.
  ScriptClass& method(std::string name, Method method) {
    addMethod(std::move(name), [method = std::move(method)](void* native, const ScriptCall& call) {
      return method(*static_cast<Native*>(native), call);
    });
    return *this;
  }

  ScriptClass& property(std::string name, Getter getter) {
    addProperty(std::move(name), [getter = std::move(getter)](void* native, JSContextRef context) {
      return getter(*static_cast<Native*>(native), context);
    });
    return *this;
  }

  // A new wrapper object in `context`'s world around `native`.
  JSObjectRef wrap(JSContextRef context, Native& native) { return makeWrapper(context, &native); }
};

}  // namespace vantrel
