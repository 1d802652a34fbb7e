#pragma once
// The application lifecycle as scripts see it: the state, reachability, the launch URL and the
// events "pause", "resume", "online", "offline" and "url", delivered to one callback per world.

#include "engine/protected_value.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class AppEvents {
 public:
  // Starts watching reachability: `report(satisfied)` is to be called on the main thread for
  // every path update. What it returns is kept while this object lives.
  using ReachabilitySource = std::function<std::shared_ptr<void>(std::function<void(bool satisfied)> report)>;

  AppEvents();
  ~AppEvents();
  AppEvents(const AppEvents&) = delete;
  AppEvents& operator=(const AppEvents&) = delete;

  // What later AppEvents watch reachability with (default: GIO's network monitor). Tests set
  // one that reports nothing, and drive pathUpdate themselves.
  static void setReachabilitySource(ReachabilitySource source);
  static ReachabilitySource defaultReachabilitySource();

  // Keeps `callback` as the one callback of its world, replacing that world's earlier one.
  void registerAppEvent(JSContextRef context, JSValueRef callback);
  // Per-world release: drops that world's callback; the others keep their order.
  void removeCallbacks(JSContextRef context);
  // Calls every callback with the event name, and the data when there is some. Any thread;
  // delivered on the main thread, and not at all once this object is gone.
  void emit(const std::string& name, std::optional<std::string> data = std::nullopt);

  // The window was hidden: "pause" once, until it is shown again. Main thread.
  void didHide();
  // The window was shown again after a hide: "resume". Main thread.
  void returnToForeground();
  // A network path update. The first one only sets `online`; later ones that change it emit
  // "online" or "offline". Main thread.
  void pathUpdate(bool satisfied);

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
  bool pathKnown_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::shared_ptr<void> reachability_;
};

}  // namespace vantrel
