#pragma once
// Native service plug-ins registered by the host, and the sessions scripts open on them.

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
  // Per-world release: closes the sessions that world opened.
  void closeAll(JSContextRef context);

 private:
  std::map<std::string, ServiceFactory> factories_;
};

}  // namespace vantrel
