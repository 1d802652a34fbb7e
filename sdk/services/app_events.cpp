#include "services/app_events.h"

#include "engine/main_thread.h"
#include "engine/script_value.h"

#include <algorithm>

namespace vantrel {

void AppEvents::registerAppEvent(JSContextRef context, JSValueRef callback) {
  removeCallbacks(context);
  callbacks_.emplace_back(context, callback);
}

void AppEvents::removeCallbacks(JSContextRef context) {
  std::erase_if(callbacks_, [context](const ProtectedValue& callback) { return callback.isIn(context); });
}

void AppEvents::emit(const std::string& name, std::optional<std::string> data) {
  onMainThread([alive = std::weak_ptr<bool>(alive_), this, name, data = std::move(data)] {
    if (alive.expired()) return;
    // Read once: a callback may register or drop callbacks while the event goes round.
    const std::vector<ProtectedValue> targets = callbacks_;
    for (const ProtectedValue& callback : targets) {
      JSContextRef context = callback.context();
      const JSValueRef arguments[] = {makeText(context, name), data ? makeText(context, *data) : nullptr};
      callback.call({arguments, data ? 2u : 1u});
    }
  });
}

}  // namespace vantrel
