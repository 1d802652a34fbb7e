/*
 * Registers the two script entry points for native views on the engine. createNativeView turns the
 * type, the element object and the JSON parameters into a call on the engine's native view
 * registry and answers an id or -1. callNativeView resolves the id, checks the argument list and
 * hands the method, the arguments and a settle object to the registry. Both lambdas capture the
 * engine by pointer, so the engine must outlive its registered callbacks. Each refusal in the call
 * path reports a line and also rejects through the settle, so the script's error callback hears of
 * it.
 */
#include "native_view_functions.h"

#include "engine/channel_settle.h"
#include "engine/script_value_json.h"
#include "engine/script_value.h"
#include "ui/creator_ui_store.h"
#include "ui/native_views.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// A missing argument reads as null, so a call with fewer arguments than the index reaches the same
// checks as an absent value instead of reading past the span.
JSValueRef argument(std::span<const JSValueRef> arguments, size_t index) {
  return index < arguments.size() ? arguments[index] : nullptr;
}

}  // namespace

void installNativeViewFunctions(vantrel::VantrelEngine& engine) {
  vantrel::VantrelEngine* owner = &engine;
  engine.registerCallback("_creatorUtils.createNativeView", [owner](JSContextRef context,
                                                                    std::span<const JSValueRef> arguments) {
    JSValueRef type = argument(arguments, 0);
    JSValueRef element = argument(arguments, 1);
    // The type only has to be present, but the element must be an object because the view's events
    // are delivered through it.
    if (type == nullptr || element == nullptr || !JSValueIsObject(context, element)) {
      return vantrel::NativeResult{nlohmann::json(-1)};
    }
    const std::string name = vantrel::toText(context, type);
    vantrel::JsonArgument parameters = vantrel::NativeViews::readJson(context, argument(arguments, 2));
    if (parameters.refusal) {
      vantrel::reportRefused("createNativeView(\"" + name + "\") parameters", *parameters.refusal);
      return vantrel::NativeResult{nlohmann::json(-1)};
    }
    // An empty answer from the registry becomes -1, the same answer a bad argument gets.
    std::optional<int64_t> id = owner->nativeViews().create(name, context, element, parameters.value);
    return vantrel::NativeResult{nlohmann::json(id ? *id : -1)};
  });
  engine.registerCallback("_creatorUtils.callNativeView", [owner](JSContextRef context,
                                                                  std::span<const JSValueRef> arguments) {
    // Both callbacks are optional; the settle calls only those that are functions.
    auto settle = vantrel::ChannelSettle::make(context, argument(arguments, 3), argument(arguments, 4));
    JSValueRef idValue = argument(arguments, 0);
    // A "native" UI node's object stands for its live view.
    if (idValue && JSValueIsObject(context, idValue) && !JSValueIsArray(context, idValue))
      idValue = vantrel::getProperty(context, JSValueToObject(context, idValue, nullptr), "_viewId");
    // A missing id becomes NaN, which fails the finiteness check below and so is rejected as an
    // unknown view.
    const double id = idValue ? JSValueToNumber(context, idValue, nullptr) : NAN;
    // A missing method name reads as "undefined", so the refusal texts still name something.
    const std::string method = argument(arguments, 1) ? vantrel::toText(context, argument(arguments, 1)) : "undefined";
    // The plug-in takes a list of arguments: an array, or nothing (undefined, null, left out).
    JSValueRef given = argument(arguments, 2);
    if (given != nullptr && !JSValueIsUndefined(context, given) && !JSValueIsNull(context, given) &&
        !JSValueIsArray(context, given)) {
      const std::string what = "callNativeView(" + method + ") arguments";
      vantrel::reportRefused(what, "are not an array");
      settle->reject(what + " are not an array");
      return vantrel::NativeResult{};
    }
    vantrel::JsonArgument args = vantrel::NativeViews::readJson(context, given);
    if (args.refusal) {
      // Never a call with something else in place of what the script passed.
      const std::string what = "callNativeView(" + method + ") arguments";
      vantrel::reportRefused(what, *args.refusal);
      settle->reject(vantrel::refusedCallText(what, *args.refusal));
      return vantrel::NativeResult{};
    }
    std::vector<nlohmann::json> list;
    // An absent or non-array value leaves the list empty, so the instance is called with no
    // arguments.
    if (args.value && args.value->is_array()) list = std::move(args.value->get_ref<nlohmann::json::array_t&>());
    // The id must be a whole number from 1 to 2^53 - 1, the largest range a double holds exactly,
    // before it is cast; for example 0, 3.5 or Infinity never reach the registry, and a false
    // answer from the registry (no such view) joins the same rejection.
    const bool known = std::isfinite(id) && id >= 1 && id <= 9007199254740991.0 && id == std::trunc(id) &&
                       owner->nativeViews().call(static_cast<int64_t>(id), method, list, settle);
    if (!known) {
      // The text quotes the id as the script gave it, after any _viewId lookup, for example
      // "Unknown view: 3.5".
      settle->reject("Unknown view: " + (idValue ? vantrel::toText(context, idValue) : std::string("undefined")));
    }
    return vantrel::NativeResult{};
  });
}
