/*
 * Keeps the table of native view plug-ins. create looks up a factory by type, gives it a channel
 * holding a fresh id and a weak link back to this registry, and files the instance with its
 * protected script element under that id. Events a view emits through its channel are queued to
 * the main thread, and deliver passes them to the element's _emitViewEvent if the registry and the
 * id still exist. destroy and releaseAll take entries out of the table before calling the
 * instance's destroy. Because create uses weak_from_this, a registry not owned by a shared_ptr
 * hands out channels whose emit does nothing.
 */
#include "ui/native_views.h"

#include "engine/json_text.h"
#include "engine/main_thread.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/print_line.h"

#include <utility>

namespace vantrel {

// The closure holds its own weak copy. An event is dropped at once if the registry has already
// expired, and dropped on the main thread if it expires before the closure runs.
void NativeViewChannel::emit(const std::string& event, const nlohmann::json& payload) const {
  std::weak_ptr<NativeViews> link = registry;
  if (link.expired()) return;
  onMainThread([link, id = viewId, event, payload] {
    if (auto views = link.lock()) views->deliver(id, event, payload);
  });
}

void NativeViewInstance::call(const std::string& method, const std::vector<nlohmann::json>& /*arguments*/,
                              std::shared_ptr<ChannelSettle> settle) {
  // The arguments are ignored, and a null settle makes the call do nothing.
  if (settle) settle->reject("Unknown method: " + method);
}

void NativeViews::registerFactory(const std::string& name, NativeViewFactory factory) {
  // A collision only prints a warning: the new factory is still stored.
  if (factories_.count(name) != 0) {
    platform::printLine("Vantrel: registerView(\"" + name +
                        "\") replaces an existing registration — plugin name collision? Last one wins.");
  }
  factories_[name] = std::move(factory);
}

std::optional<int64_t> NativeViews::create(const std::string& type, JSContextRef context, JSValueRef element,
                                           const std::optional<nlohmann::json>& parameters,
                                           std::function<void()> released) {
  auto found = factories_.find(type);
  if (found == factories_.end()) return std::nullopt;
  // The id is taken before the factory runs, so a factory that returns null still uses one up. Ids
  // count up from 1 and are never handed out twice by one registry.
  const int64_t id = nextViewId_++;
  NativeViewChannel channel{id, weak_from_this()};
  // A copy: the factory may register views itself.
  NativeViewFactory factory = found->second;
  std::shared_ptr<NativeViewInstance> instance = factory(parameters, channel);
  if (!instance) return std::nullopt;
  // The id is fresh, so this always fills a new slot rather than overwriting a live view.
  instances_[id] = Live{std::move(instance), ProtectedValue(context, element), type, std::move(released)};
  return id;
}

std::shared_ptr<NativeViewInstance> NativeViews::instance(int64_t viewId) const {
  auto found = instances_.find(viewId);
  return found == instances_.end() ? nullptr : found->second.instance;
}

void NativeViews::destroy(int64_t viewId) {
  auto found = instances_.find(viewId);
  if (found == instances_.end()) return;
  // The instance is moved out before the erase so it outlives its entry. Its destroy then runs
  // with the id already gone, so anything it emits is dropped.
  std::shared_ptr<NativeViewInstance> instance = std::move(found->second.instance);
  instances_.erase(found);
  instance->destroy();
}

JsonArgument NativeViews::readJson(JSContextRef context, JSValueRef value) { return jsonOfScriptValue(context, value); }

std::optional<nlohmann::json> NativeViews::jsonOf(JSContextRef context, JSValueRef value, const std::string& what) {
  JsonArgument json = readJson(context, value);
  // A refusal is reported, and the value returned is whatever json.value holds; readJson leaves it
  // empty when it refuses.
  if (json.refusal) reportRefused(what, *json.refusal);
  return std::move(json.value);
}

void NativeViews::releaseAll(JSContextRef context) {
  std::vector<Live> dropped;
  for (auto it = instances_.begin(); it != instances_.end();) {
    // Only entries whose element belongs to this context's world are dropped; views of other
    // worlds stay live.
    if (it->second.element.isIn(context)) {
      dropped.push_back(std::move(it->second));
      it = instances_.erase(it);
    } else {
      ++it;
    }
  }
  // Destroyed after the table is settled: destroy() may create or release views.
  for (const Live& live : dropped) {
    // released is called only after destroy, and only on this per-world path; destroy(viewId)
    // never calls it.
    live.instance->destroy();
    if (live.released) live.released();
  }
}

void NativeViews::deliver(int64_t viewId, const std::string& event, const nlohmann::json& payload) {
  auto found = instances_.find(viewId);
  if (found == instances_.end()) return;
  // A copy: the element's handler may release its own view.
  const ProtectedValue element = found->second.element;
  JSContextRef context = element.context();
  JSObjectRef object = element.object();
  // The event is dropped silently when the element has lost its context or object, or its world
  // has been released.
  if (context == nullptr || object == nullptr || isWorldReleased(context)) return;
  std::vector<JSValueRef> arguments{makeText(context, event)};
  // For example, the payload {"a":1} becomes the text {"a":1} as the second argument, while a null
  // payload sends only the event name.
  if (!payload.is_null()) {
    try {
      // A bare value at the top level is fine: a text becomes its quoted JSON form.
      arguments.push_back(makeText(context, payload.dump()));
    } catch (const nlohmann::json::exception&) {
      // A payload that cannot be written is dropped; the event still goes.
    }
  }
  JSValueRef handler = getProperty(context, object, "_emitViewEvent");
  // If the element has no _emitViewEvent function, the event is dropped.
  if (!isFunction(context, handler)) return;
  callFunction(context, JSValueToObject(context, handler, nullptr), object, arguments);
}

bool NativeViews::call(int64_t viewId, const std::string& method, const std::vector<nlohmann::json>& arguments,
                       std::shared_ptr<ChannelSettle> settle) {
  auto found = instances_.find(viewId);
  // False only for an unknown id. Otherwise it is up to the instance whether and how settle is
  // resolved.
  if (found == instances_.end()) return false;
  // The instance stays alive through its own call even if the call releases it.
  std::shared_ptr<NativeViewInstance> instance = found->second.instance;
  instance->call(method, arguments, std::move(settle));
  return true;
}

}  // namespace vantrel
