#pragma once
// The registry of native view plug-ins: factories by view type name, and the live instances
// with the script element that shows each.

#include "engine/channel_settle.h"
#include "engine/json_text.h"
#include "engine/script_value_json.h"
#include "engine/protected_value.h"

#include <JavaScriptCore/JavaScript.h>

#include "platform/view/view.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantrel {

class NativeViews;

// Handed to each native view factory: the view's id and a way to send events to its element.
struct NativeViewChannel {
  int64_t viewId = 0;
  std::weak_ptr<NativeViews> registry;
  void emit(const std::string& event, const nlohmann::json& payload = nullptr) const;
};

class NativeViewInstance {
 public:
  virtual ~NativeViewInstance() = default;
  // The view a "native" UI node shows, filling the node inside its padding and border; none
  // shows nothing. Asked once, when the node is built.
  virtual std::shared_ptr<platform::view::View> view() const { return nullptr; }
  // The default rejects with "Unknown method: <method>".
  virtual void call(const std::string& method, const std::vector<nlohmann::json>& arguments,
                    std::shared_ptr<ChannelSettle> settle);
  virtual void destroy() = 0;
};

using NativeViewFactory = std::function<std::shared_ptr<NativeViewInstance>(
    const std::optional<nlohmann::json>& parameters, NativeViewChannel channel)>;

class NativeViews : public std::enable_shared_from_this<NativeViews> {
 public:
  struct Live {
    std::shared_ptr<NativeViewInstance> instance;
    ProtectedValue element;  // the script element that shows the view
    std::string type;
    std::function<void()> released;  // told after the instance was destroyed with its world
  };

  // Stores the factory under `name`; a second registration replaces the first, with a line.
  void registerFactory(const std::string& name, NativeViewFactory factory);
  bool hasFactory(const std::string& name) const { return factories_.count(name) != 0; }

  // Makes a live view of a registered type for a script element; its id, or nothing for an
  // unknown type or a factory that gives no instance. `released` is told when the world's
  // release destroyed the instance.
  std::optional<int64_t> create(const std::string& type, JSContextRef context, JSValueRef element,
                                const std::optional<nlohmann::json>& parameters = std::nullopt,
                                std::function<void()> released = {});
  // The live view's instance; null for an unknown id.
  std::shared_ptr<NativeViewInstance> instance(int64_t viewId) const;
  // Ends one live view: out of the table first (its events are dropped from then on), then
  // destroyed. Nothing for an unknown id.
  void destroy(int64_t viewId);

  // A script value as JSON; nothing for undefined, and refused (with the reason, no value) when
  // JSON cannot hold it or its arrays and objects nest past kMaxScriptJsonDepth.
  static JsonArgument readJson(JSContextRef context, JSValueRef value);
  // The same, where a refusal is said in a line naming `what`.
  static std::optional<nlohmann::json> jsonOf(JSContextRef context, JSValueRef value,
                                              const std::string& what = "a native view's value");

  // Per-world release: destroys the live views whose element belongs to that world.
  void releaseAll(JSContextRef context);

  // A view's event for its element: the element's _emitViewEvent(event[, payload as JSON text]);
  // main thread. Unknown ids and released worlds are ignored; a null payload counts as none.
  void deliver(int64_t viewId, const std::string& event, const nlohmann::json& payload);

  // A script's method call for a live view, settled by the instance; false for an unknown id.
  bool call(int64_t viewId, const std::string& method, const std::vector<nlohmann::json>& arguments,
            std::shared_ptr<ChannelSettle> settle);

  size_t instanceCount() const { return instances_.size(); }

 private:
  std::map<std::string, NativeViewFactory> factories_;
  std::map<int64_t, Live> instances_;
  int64_t nextViewId_ = 1;
};

}  // namespace vantrel
