#include "services/services.h"

#include "engine/json_text.h"
#include "engine/main_thread.h"
#include "engine/script_value.h"
#include "platform/print_line.h"

#include <exception>

namespace vantrel {

struct ServicesState {
  struct Session {
    std::shared_ptr<ServiceInstance> instance;
    ProtectedValue onEvent;
  };

  std::map<std::string, ServiceFactory> factories;
  std::map<int64_t, Session> sessions;  // main thread only
  int64_t nextSessionId = 1;
};

namespace {

// Closes a session that has already left the table; an instance's close may not throw out.
void closeInstance(const std::shared_ptr<ServiceInstance>& instance) {
  try {
    instance->close();
  } catch (const std::exception& error) {
    platform::printLine(std::string("Vantrel: service close failed: ") + error.what());
  }
}

}  // namespace

void ServiceInstance::call(const std::string& method, const std::vector<nlohmann::json>&,
                           std::shared_ptr<ChannelSettle> settle) {
  settle->reject("Unsupported method " + method);
}

void ServiceChannel::emit(const std::string& event, std::optional<nlohmann::json> payload) const {
  if (registry.expired()) return;
  onMainThread([registry = registry, sessionId = sessionId, event, payload = std::move(payload)] {
    std::shared_ptr<ServicesState> state = registry.lock();
    if (!state) return;
    auto found = state->sessions.find(sessionId);
    if (found == state->sessions.end()) return;
    // A copy: the callback may close this very session.
    const ProtectedValue onEvent = found->second.onEvent;
    JSContextRef context = onEvent.context();
    if (context == nullptr) return;
    const std::optional<std::string> text = payload ? jsonTextForScript(*payload) : std::nullopt;
    if (text) {
      const JSValueRef arguments[] = {makeText(context, event), makeText(context, *text)};
      onEvent.call(arguments);
    } else {
      const JSValueRef argument = makeText(context, event);
      onEvent.call(std::span<const JSValueRef>(&argument, 1));
    }
  });
}

Services::Services() : state_(std::make_shared<ServicesState>()) {}

Services::~Services() = default;

void Services::registerFactory(const std::string& name, ServiceFactory factory) {
  if (state_->factories.count(name) > 0) {
    platform::printLine("Vantrel: registerService(\"" + name +
                        "\") replaces an existing registration \xE2\x80\x94 plugin name collision? Last one wins.");
  }
  state_->factories[name] = std::move(factory);
}

bool Services::isSupported(const std::string& name) const { return state_->factories.count(name) > 0; }

int64_t Services::open(JSContextRef context, const std::string& name, const JsonArgument& config,
                       JSValueRef onEvent) {
  auto found = state_->factories.find(name);
  if (found == state_->factories.end()) return -1;
  if (config.refusal) {
    reportRefused("serviceOpen(\"" + name + "\") config", *config.refusal);
    return -1;
  }
  const int64_t id = state_->nextSessionId;
  ServiceChannel channel{id, state_};
  // A copy: the factory may register another service under this name while it runs.
  const ServiceFactory factory = found->second;
  std::shared_ptr<ServiceInstance> instance;
  try {
    instance = factory(config.value, channel);
  } catch (const std::exception& error) {
    platform::printLine("Vantrel: service \"" + name + "\" failed to open: " + error.what());
  }
  if (!instance) return -1;
  state_->nextSessionId = id + 1;
  state_->sessions[id] = ServicesState::Session{std::move(instance), ProtectedValue(context, onEvent)};
  return id;
}

void Services::call(JSContextRef context, int64_t sessionId, const std::string& method, const JsonArgument& parsed,
                    JSValueRef onComplete, JSValueRef onError) {
  std::shared_ptr<ChannelSettle> settle = ChannelSettle::make(context, onComplete, onError);
  auto found = state_->sessions.find(sessionId);
  if (found == state_->sessions.end()) {
    settle->reject("Service call on a closed session");
    return;
  }
  // An answer for a session that was closed by then, or whose world was released, is dropped.
  settle->dropUnless([registry = std::weak_ptr<ServicesState>(state_), sessionId] {
    std::shared_ptr<ServicesState> state = registry.lock();
    return state && state->sessions.count(sessionId) > 0;
  });
  if (parsed.refusal) {
    // Never a call with something else in place of what the script passed.
    const std::string what = "serviceCall(" + method + ") arguments";
    reportRefused(what, *parsed.refusal);
    settle->reject(refusedCallText(what, *parsed.refusal));
    return;
  }
  std::vector<nlohmann::json> arguments;
  if (parsed.value && parsed.value->is_array()) arguments = parsed.value->get<nlohmann::json::array_t>();
  // A copy: the call may close its own session.
  const std::shared_ptr<ServiceInstance> instance = found->second.instance;
  try {
    instance->call(method, arguments, settle);
  } catch (const std::exception& error) {
    platform::printLine("Vantrel: service call " + method + " failed: " + error.what());
    settle->reject(error.what());
  }
}

void Services::close(int64_t sessionId) {
  auto found = state_->sessions.find(sessionId);
  if (found == state_->sessions.end()) return;
  std::shared_ptr<ServiceInstance> instance = std::move(found->second.instance);
  state_->sessions.erase(found);
  closeInstance(instance);
}

void Services::closeAll(JSContextRef context) {
  std::vector<int64_t> ids;
  for (const auto& [id, session] : state_->sessions) {
    if (session.onEvent.isIn(context)) ids.push_back(id);
  }
  for (int64_t id : ids) close(id);
}

std::vector<int64_t> Services::openSessionIds() const {
  std::vector<int64_t> ids;
  for (const auto& entry : state_->sessions) ids.push_back(entry.first);
  return ids;
}

}  // namespace vantrel
