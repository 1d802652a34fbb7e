#pragma once
// Showing the desktop's settings to the user.

#include <memory>

namespace vantrel {

class SystemSettings {
 public:
  virtual ~SystemSettings() = default;
  virtual void open() = 0;
};

// Desktops name no common settings application: this one only says so on standard output.
std::unique_ptr<SystemSettings> makeSystemSettingsStandIn();

}  // namespace vantrel
