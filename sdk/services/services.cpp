#include "services/services.h"

namespace vantrel {

void Services::registerFactory(const std::string& name, ServiceFactory factory) { factories_[name] = std::move(factory); }

void Services::closeAll(JSContextRef /*context*/) {}

}  // namespace vantrel
