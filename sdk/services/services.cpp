#include "services/services.h"

#include "engine/channel_settle.h"

namespace vantrel {

void Services::registerFactory(const std::string& name, ServiceFactory factory) { factories_[name] = std::move(factory); }

int64_t Services::open(JSContextRef /*context*/, const std::string& /*name*/, const std::string& /*configJson*/,
                       JSValueRef /*onEvent*/) {
  return -1;
}

void Services::call(JSContextRef context, int64_t /*sessionId*/, const std::string& /*method*/,
                    const std::string& /*argsJson*/, JSValueRef onComplete, JSValueRef onError) {
  ChannelSettle::make(context, onComplete, onError)->reject("Service call on a closed session");
}

void Services::close(int64_t /*sessionId*/) {}

void Services::closeAll(JSContextRef /*context*/) {}

}  // namespace vantrel
