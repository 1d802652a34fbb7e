#pragma once
// Native service plug-ins registered by the host, and the sessions scripts open on them.
// Sessions are not built yet: opening answers -1 and calls report a closed session.

#include <JavaScriptCore/JavaScript.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class ServiceInstance {
 public:
  virtual ~ServiceInstance() = default;
  virtual void close() {}
};

// What a service instance gets to talk back to its script session.
struct ServiceChannel {
  int64_t sessionId = 0;
};

using ServiceFactory =
    std::function<std::shared_ptr<ServiceInstance>(const std::optional<nlohmann::json>& parameters, ServiceChannel channel)>;

class Services {
 public:
  void registerFactory(const std::string& name, ServiceFactory factory);
  bool isSupported(const std::string& name) const { return factories_.count(name) != 0; }

  // A session id, or -1. Stand-in: no session can be opened yet.
  int64_t open(JSContextRef context, const std::string& name, const std::string& configJson, JSValueRef onEvent);
  // Settles through onComplete or onError; no session is open, so onError gets
  // "Service call on a closed session" before this returns.
  void call(JSContextRef context, int64_t sessionId, const std::string& method, const std::string& argsJson,
            JSValueRef onComplete, JSValueRef onError);
  void close(int64_t sessionId);
  // Per-world release: closes the sessions that world opened.
  void closeAll(JSContextRef context);

 private:
  std::map<std::string, ServiceFactory> factories_;
};

}  // namespace vantrel
