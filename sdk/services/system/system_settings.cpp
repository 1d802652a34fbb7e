/*
 * Supplies a SystemSettings whose open only prints a line on standard output saying no system
 * settings can be opened on this desktop.
 */
#include "services/system/system_settings.h"

#include "platform/print_line.h"

namespace vantrel {
namespace {

class SystemSettingsStandIn final : public SystemSettings {
 public:
  void open() override { platform::printLine("Vantrel: openAppSettings: no system settings to open on this desktop"); }
};

}  // namespace

std::unique_ptr<SystemSettings> makeSystemSettingsStandIn() { return std::make_unique<SystemSettingsStandIn>(); }

}  // namespace vantrel
