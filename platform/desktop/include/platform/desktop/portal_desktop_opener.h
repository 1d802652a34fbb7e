#pragma once
// Showing a file through org.freedesktop.portal.OpenURI.OpenDirectory, or, where there is no
// portal, opening its folder's URI with the default handler.

#include "platform/desktop/desktop_opener.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::desktop {

class PortalDesktopOpener final : public DesktopOpener {
 public:
  // Opens a URI with the desktop's default handler; false with the reason when it cannot.
  using LaunchUri = std::function<bool(const std::string& uri, std::string* error)>;

  // `busAddress` empty: the session bus. `launch` empty: g_app_info_launch_default_for_uri.
  explicit PortalDesktopOpener(std::string busAddress = {}, LaunchUri launch = {});
  ~PortalDesktopOpener() override;

  void showFile(const std::string& parentWindow, const std::string& path) override;

 struct State;  // the bus and the fallback

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform::desktop
