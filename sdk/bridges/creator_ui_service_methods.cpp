// `_creatorUI` calls outside the node tree: theme, fonts, toasts and the pointer and resize
// callbacks.

#include "bridges/creator_ui_font_source.h"
#include "bridges/creator_ui_args.h"
#include "bridges/creator_ui_handler.h"

#include "engine/protected_value.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "ui/creator_ui_store.h"
#include "ui/theme/theme.h"
#include "ui/toasts/toast_view.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace vantrel {

using creator_ui::quietText;

namespace {

// Used only when the duration argument is undefined.
constexpr std::int32_t kDefaultToastMs = 2000;
// A toast shorter than nothing or longer than a minute is no toast a user can read.
constexpr std::int32_t kLongestToastMs = 60000;

// Shared with the loader's callback; the store is held weakly, so a load that finishes after the
// store is gone registers nothing and answers through error.
struct FontRequest {
  std::weak_ptr<CreatorUIStore> store;
  std::string family;
  std::optional<std::int32_t> weight;
  std::optional<std::string> style;
  ProtectedValue success;  // kept only when a function
  ProtectedValue error;
};

// Anything other than a function gives an empty value, which finishFont treats as no callback.
ProtectedValue functionOrNone(JSContextRef context, JSValueRef value) {
  return value && isFunction(context, value) ? ProtectedValue(context, value) : ProtectedValue();
}

// On the main thread: exactly one of the callbacks answers.
void finishFont(const FontRequest& request, FontBytes bytes) {
  // Registration needs a live store, loaded bytes and a registrar; if any of these is missing,
  // registered stays false and the error path runs.
  auto store = request.store.lock();
  bool registered = false;
  if (store && bytes && store->fontRegistrar)
    registered = store->fontRegistrar(request.family, request.weight, request.style, *bytes);
  if (registered) store->onFontRegistered();
  const ProtectedValue& callback = registered ? request.success : request.error;
  JSContextRef context = callback.context();
  // An absent callback or a released world ends the request without any call.
  if (!callback || isWorldReleased(context)) return;
  if (registered) {
    callback.call();
  } else {
    // A family named Title, for example, gives the message "registerFont failed: Title".
    JSValueRef message = makeText(context, "registerFont failed: " + request.family);
    callback.call({&message, 1});
  }
}

void registerFont(CreatorUIStore& store, const ScriptCall& call) {
  JSContextRef context = call.context();
  auto request = std::make_shared<FontRequest>();
  request->store = store.weak_from_this();
  request->family = call.text(0);
  if (JSObjectRef options = call.object(2)) {
    JSValueRef weight = getProperty(context, options, "weight");
    // A weight that is not a finite number is no weight.
    if (weight && JSValueIsNumber(context, weight)) {
      const double value = JSValueToNumber(context, weight, nullptr);
      // The weight is clamped to ±1e6 before narrowing, so 1e12 becomes 1000000 rather than
      // overflowing int32; fractions are truncated, so 400.7 becomes 400.
      if (std::isfinite(value)) request->weight = static_cast<std::int32_t>(std::clamp(value, -1e6, 1e6));
    }
    JSValueRef style = getProperty(context, options, "style");
    // A style that is not a string is ignored.
    if (style && JSValueIsString(context, style)) request->style = toText(context, style);
  }
  request->success = functionOrNone(context, call.arg(3));
  request->error = functionOrNone(context, call.arg(4));
  // The callback's copy of the shared pointer keeps the request alive until the load finishes.
  loadFontSource(call.text(1), [request](FontBytes bytes) { finishFont(*request, std::move(bytes)); });
}

std::int32_t toastDuration(const ScriptCall& call) {
  // Only undefined picks the 2000 default; null or text go through number conversion.
  if (JSValueIsUndefined(call.context(), call.arg(1))) return kDefaultToastMs;
  // Clamped before narrowing, so that a huge duration is long rather than wrapped around.
  const double ms = call.number(1);
  // NaN, zero and negatives give 0; 90000 gives 60000 and 1500 stays 1500.
  if (!(ms > 0)) return 0;
  return static_cast<std::int32_t>(std::min(ms, static_cast<double>(kLongestToastMs)));
}

}  // namespace

void CreatorUIHandler::addServiceMethods() {
  using H = CreatorUIHandler;
  scriptClass_.method("setTheme", [](H&, const ScriptCall& call) {
    Theme::setTheme(call.context(), call.arg(0));
    return call.undefined();
  });
  scriptClass_.method("registerFont", [](H& h, const ScriptCall& call) {
    registerFont(h.store_, call);
    return call.undefined();
  });
  scriptClass_.method("toast", [](H& h, const ScriptCall& call) {
    // Without a toast handler nothing is read, not even the duration.
    if (!h.store_.onToast) return call.undefined();
    const std::int32_t duration = toastDuration(call);
    // The origin object lives for the whole onToast call.
    const ToastOrigin origin(call.context());
    // A message with no text form becomes an empty toast.
    h.store_.onToast(quietText(call.context(), call.arg(0)).value_or(""), duration);
    return call.undefined();
  });
  scriptClass_.method("registerTouchStartEvent", [](H& h, const ScriptCall& call) {
    h.store_.setTouchStartCallback(call.context(), call.arg(0));
    return call.undefined();
  });
  scriptClass_.method("registerTouchEndEvent", [](H& h, const ScriptCall& call) {
    h.store_.setTouchEndCallback(call.context(), call.arg(0));
    return call.undefined();
  });
  scriptClass_.method("registerResizeEvent", [](H& h, const ScriptCall& call) {
    h.store_.setResizeCallback(call.context(), call.arg(0));
    return call.undefined();
  });
}

}  // namespace vantrel
