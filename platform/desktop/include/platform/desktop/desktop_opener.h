#pragma once
// Showing a file to the user in the desktop's file manager.

#include <string>

namespace platform::desktop {

class DesktopOpener {
 public:
  virtual ~DesktopOpener() = default;
  // Opens the folder that holds `path` with the file selected, for the window `parentWindow`
  // ("x11:<hex id>", or ""). Returns at once; failures are logged. Main thread.
  virtual void showFile(const std::string& parentWindow, const std::string& path) = 0;
};

}  // namespace platform::desktop
