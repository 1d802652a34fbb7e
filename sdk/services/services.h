#pragma once
// Native services that the host registers by name and scripts use through sessions: a script
// opens a session (the factory makes one instance for it), calls methods that each settle once,
// receives the events the instance emits, and closes it. A host registers a factory with
// `VantrelEngine::registerService`; nothing of this kind ships with the runtime.
//
//   class Clock : public vantrel::ServiceInstance {
//    public:
//     void call(const std::string& method, const std::vector<nlohmann::json>& args,
//               std::shared_ptr<vantrel::ChannelSettle> settle) override {
//       if (method == "now") settle->resolve(nlohmann::json(std::time(nullptr)));
//       else settle->reject("no such method");
//     }
//   };
//   engine.registerService("clock", [](const auto& config, vantrel::ServiceChannel channel) {
//     return std::make_shared<Clock>();
//   });

#include "engine/channel_settle.h"
#include "engine/protected_value.h"
#include "engine/script_value_json.h"

#include <JavaScriptCore/JavaScript.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class ServiceInstance {
 public:
  virtual ~ServiceInstance() = default;
  // Handles one script call and settles it once, now or later, from any thread. An instance
  // that does not handle calls rejects each with "Unsupported method <method>".
  virtual void call(const std::string& method, const std::vector<nlohmann::json>& arguments,
                    std::shared_ptr<ChannelSettle> settle);
  // Ends the session; the session is already gone when this runs.
  virtual void close() {}
};

struct ServicesState;

// What an instance keeps to talk back to its script session.
struct ServiceChannel {
  int64_t sessionId = 0;
  std::weak_ptr<ServicesState> registry;  // empty: emits nothing

  // Delivers an event to the session's script callback, from any thread: on the main thread at
  // once, else on a later main-loop turn. Dropped when the session is not open (yet or any more).
  // The payload arrives as JSON text; without one, or one that cannot be written as JSON, the
  // callback gets the event name alone.
  void emit(const std::string& event, std::optional<nlohmann::json> payload = std::nullopt) const;
};

using ServiceFactory =
    std::function<std::shared_ptr<ServiceInstance>(const std::optional<nlohmann::json>& config, ServiceChannel channel)>;

class Services {
 public:
  Services();
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // A later registration of the same name replaces the earlier one (with a line saying so);
  // sessions opened from the earlier factory stay open.
  void registerFactory(const std::string& name, ServiceFactory factory);
  bool isSupported(const std::string& name) const;

  // A new session's id (from 1, never reused), or -1 when no factory has the name, the factory
  // made no instance, or the config was refused (with a line): no id is used then.
  int64_t open(JSContextRef context, const std::string& name, const JsonArgument& config, JSValueRef onEvent);
  int64_t open(JSContextRef context, const std::string& name, const std::string& configJson, JSValueRef onEvent) {
    return open(context, name, jsonOfText(configJson), onEvent);
  }
  // Settles through onComplete or onError; a session that is not open answers onError with
  // "Service call on a closed session", and arguments that were refused with a line and
  // "serviceCall(<method>) arguments nested too deep" or "... cannot be written as JSON", before
  // this returns (the instance is not called). A list of arguments is the instance's arguments;
  // any other value, or none, is an empty list.
  void call(JSContextRef context, int64_t sessionId, const std::string& method, const JsonArgument& arguments,
            JSValueRef onComplete, JSValueRef onError);
  void call(JSContextRef context, int64_t sessionId, const std::string& method, const std::string& argsJson,
            JSValueRef onComplete, JSValueRef onError) {
    call(context, sessionId, method, jsonOfText(argsJson), onComplete, onError);
  }
  void close(int64_t sessionId);
  // Per-world release: closes the sessions whose event callback belongs to that world.
  void closeAll(JSContextRef context);

  std::vector<int64_t> openSessionIds() const;

 private:
  std::shared_ptr<ServicesState> state_;
};

}  // namespace vantrel
