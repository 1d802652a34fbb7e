/*
 * Binds native objects to script objects. ScriptClassBase gathers named methods and getters into a
 * State. Each makeWrapper call creates a wrapper object and one callable object per member, each
 * holding the shared State, the native pointer and the member's index. Every script call enters
 * callMethod, which finds the member by that index and hands it the arguments. The State outlives
 * the ScriptClass through these shared pointers, and its alive flag turns later calls into no-ops.
 */
#include "engine/script_class.h"

#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/print_line.h"

#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace vantrel {

// ---- ScriptCall ----

JSValueRef ScriptCall::arg(size_t i) const {
  // A null entry in the engine's argument array reads as undefined, just like a missing argument.
  return i < arguments_.size() && arguments_[i] != nullptr ? arguments_[i] : JSValueMakeUndefined(context_);
}

std::string ScriptCall::text(size_t i) const { return toText(context_, arg(i)); }

double ScriptCall::number(size_t i) const {
  JSValueRef exception = nullptr;
  const double value = JSValueToNumber(context_, arg(i), &exception);
  if (exception != nullptr) {
    // A conversion that throws, such as a valueOf that throws, goes to reportException; the method
    // still runs and sees NaN.
    reportException(context_, exception);
    return std::nan("");
  }
  return value;
}

int32_t ScriptCall::int32(size_t i) const { return toInt32(context_, arg(i)); }

bool ScriptCall::boolean(size_t i) const { return JSValueToBoolean(context_, arg(i)); }

std::optional<uint32_t> ScriptCall::index(size_t i, uint32_t limit) const {
  const double value = number(i);
  // With limit 10: 9 passes, while 10, 2.5, -1 and NaN are refused; the default UINT32_MAX limit
  // keeps 4294967295 itself out.
  if (!std::isfinite(value) || value < 0 || value != std::trunc(value) || value >= limit) return std::nullopt;
  return static_cast<uint32_t>(value);
}

JSObjectRef ScriptCall::object(size_t i) const { return asObject(context_, arg(i)); }

JSObjectRef ScriptCall::function(size_t i) const {
  JSObjectRef candidate = object(i);
  return candidate != nullptr && JSObjectIsFunction(context_, candidate) ? candidate : nullptr;
}

JSValueRef ScriptCall::undefined() const { return JSValueMakeUndefined(context_); }
JSValueRef ScriptCall::null() const { return JSValueMakeNull(context_); }
JSValueRef ScriptCall::result(double value) const { return JSValueMakeNumber(context_, value); }
JSValueRef ScriptCall::result(bool value) const { return JSValueMakeBoolean(context_, value); }
JSValueRef ScriptCall::result(std::string_view text) const { return makeText(context_, text); }
JSValueRef ScriptCall::result(const std::optional<std::string>& text) const {
  return makeOptionalText(context_, text);
}

// ---- ScriptClassBase ----

struct ScriptClassBase::State {
  std::string name;
  std::vector<std::pair<std::string, Invoke>> methods;
  std::vector<std::pair<std::string, Get>> properties;
  // Created from the name on the first wrap and never released, so every later wrapper of this
  // class reuses it.
  JSClassRef wrapperClass = nullptr;  // made at the first wrap; kept for the process
  // Cleared by the ScriptClass destructor; wrappers and method objects can still hold the State
  // after that.
  bool alive = true;                  // false once the ScriptClass is gone

};

namespace {

void reportNativeFailure(const std::string& where, const std::exception& error) {
  platform::printLine("Vantrel: " + where + " failed: " + error.what());
}

}  // namespace

// Private data of a wrapper object and of each of its method objects.
struct ScriptClassWrapperData {
  std::shared_ptr<ScriptClassBase::State> state;
  // Not owned: nothing here deletes it, so the native object must outlive any call that can reach
  // it (see alive).
  void* native;
};
struct ScriptClassMethodData {
  std::shared_ptr<ScriptClassBase::State> state;
  void* native;
  // Position in methods or properties; entries are only appended, so an index stays valid.
  size_t index;
  bool getter;  // a read-only property's getter rather than a method
};

namespace {

JSValueRef callMethod(JSContextRef context, JSObjectRef function, JSObjectRef thisObject,
                      size_t argumentCount, const JSValueRef arguments[], JSValueRef* /*exception*/) {
  auto* data = static_cast<ScriptClassMethodData*>(JSObjectGetPrivate(function));
  // A world that has ended reaches nothing: its calls do nothing and answer undefined.
  if (data == nullptr || !data->state->alive || isWorldReleased(context)) return JSValueMakeUndefined(context);
  // Read before the try so that the catch can name the failing member.
  const std::string& memberName =
      data->getter ? data->state->properties[data->index].first : data->state->methods[data->index].first;
  try {
    JSValueRef result = nullptr;
    if (data->getter) {
      result = data->state->properties[data->index].second(data->native, context);
    } else {
      // The span points into the engine's argument array and is valid only for the length of this
      // call.
      ScriptCall call(context, thisObject, std::span<const JSValueRef>(arguments, argumentCount));
      result = data->state->methods[data->index].second(data->native, call);
    }
    // A member that returns null reaches the script as undefined.
    return result != nullptr ? result : JSValueMakeUndefined(context);
  } catch (const std::exception& error) {
    // C++ exceptions must not unwind through the script engine.
    reportNativeFailure(data->state->name + "." + memberName, error);
    // The exception out-parameter is never set, so a native failure is printed and the script sees
    // undefined, not a throw.
    return JSValueMakeUndefined(context);
  }
}

void finalizeMethod(JSObjectRef object) {
  // Runs when the engine collects a method or getter object, giving up that object's share of the
  // State.
  delete static_cast<ScriptClassMethodData*>(JSObjectGetPrivate(object));
}

JSClassRef methodClass() {
  // A function-local static: one callable class serves every ScriptClass, made on first use and
  // never released.
  static JSClassRef shared = makeCallableClass("NativeMethod", callMethod, finalizeMethod);
  return shared;
}

// Read-only properties are accessors with a native getter and no setter: writes are ignored,
// and the wrapper stays an ordinary object whose lookups the script engine can cache.
void defineGetter(JSContextRef context, JSObjectRef wrapper, const std::string& name, JSObjectRef getter) {
  // Object.defineProperty is looked up in the world's own global at wrap time; if Object or
  // defineProperty is not an object there, the property is skipped.
  JSObjectRef objectConstructor = asObject(context, getProperty(context, globalObject(context), "Object"));
  JSObjectRef defineProperty =
      objectConstructor != nullptr ? asObject(context, getProperty(context, objectConstructor, "defineProperty"))
                                   : nullptr;
  if (defineProperty == nullptr) return;
  // Only get and enumerable are set: configurable defaults to false, so the property cannot be
  // redefined or deleted.
  JSObjectRef descriptor = JSObjectMake(context, nullptr, nullptr);
  setProperty(context, descriptor, "get", getter);
  setProperty(context, descriptor, "enumerable", JSValueMakeBoolean(context, true));
  JSValueRef arguments[] = {wrapper, makeText(context, name), descriptor};
  // The result and any failure of defineProperty are not checked here.
  callFunction(context, defineProperty, objectConstructor, arguments);
}

void finalizeWrapper(JSObjectRef object) {
  delete static_cast<ScriptClassWrapperData*>(JSObjectGetPrivate(object));
}

}  // namespace

ScriptClassBase::ScriptClassBase(std::string name) : state_(std::make_shared<State>()) {
  state_->name = std::move(name);
}

// The State is not freed here: it only marks the class gone for the wrappers that still share it.
ScriptClassBase::~ScriptClassBase() { state_->alive = false; }

const std::string& ScriptClassBase::name() const { return state_->name; }

void ScriptClassBase::addMethod(std::string name, Invoke invoke) {
  state_->methods.emplace_back(std::move(name), std::move(invoke));
}

void ScriptClassBase::addProperty(std::string name, Get get) {
  state_->properties.emplace_back(std::move(name), std::move(get));
}

JSObjectRef ScriptClassBase::makeWrapper(JSContextRef context, void* native) {
  if (state_->wrapperClass == nullptr) {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = state_->name.c_str();
    definition.finalize = finalizeWrapper;
    state_->wrapperClass = JSClassCreate(&definition);
  }
  // Each wrapper owns a heap ScriptClassWrapperData, deleted by finalizeWrapper when the engine
  // collects the wrapper.
  JSObjectRef wrapper = JSObjectMake(context, state_->wrapperClass, new ScriptClassWrapperData{state_, native});

  for (size_t i = 0; i < state_->methods.size(); ++i) {
    // Method objects are made anew for every wrapper, so two worlds never share a function object.
    JSObjectRef method = JSObjectMake(context, methodClass(), new ScriptClassMethodData{state_, native, i, false});
    inheritFunctionPrototype(context, method);
    // ReadOnly and DontDelete keep a script from replacing or removing the method on this wrapper.
    setProperty(context, wrapper, state_->methods[i].first, method,
                kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete);
  }
  for (size_t i = 0; i < state_->properties.size(); ++i) {
    // Getters use the same callable class as methods; the getter flag makes callMethod look in
    // properties instead.
    JSObjectRef getter = JSObjectMake(context, methodClass(), new ScriptClassMethodData{state_, native, i, true});
    inheritFunctionPrototype(context, getter);
    defineGetter(context, wrapper, state_->properties[i].first, getter);
  }
  return wrapper;
}

}  // namespace vantrel
