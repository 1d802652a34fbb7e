#pragma once
// The application lifecycle as scripts see it: the state, reachability, the launch URL and the
// events "pause", "resume", "online", "offline" and "url", delivered to one callback per world.

#include "engine/protected_value.h"

#include <JavaScriptCore/JavaScript.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class AppEvents {
 public:
  // Keeps `callback` as the one callback of its world, replacing that world's earlier one.
  void registerAppEvent(JSContextRef context, JSValueRef callback);
  // Per-world release: drops that world's callback; the others keep their order.
  void removeCallbacks(JSContextRef context);
  // Calls every callback with the event name, and the data when there is some. Any thread;
  // delivered on the main thread, and not at all once this object is gone.
  void emit(const std::string& name, std::optional<std::string> data = std::nullopt);

  const std::string& state() const { return state_; }
  bool online() const { return online_; }
  const std::optional<std::string>& launchUrl() const { return launchUrl_; }
  void setLaunchUrl(std::optional<std::string> url) { launchUrl_ = std::move(url); }
  size_t callbackCount() const { return callbacks_.size(); }

 private:
  std::vector<ProtectedValue> callbacks_;
  std::string state_ = "active";
  std::optional<std::string> launchUrl_;
  bool online_ = true;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vantrel
