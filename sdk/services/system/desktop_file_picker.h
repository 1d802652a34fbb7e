#pragma once
// File picking and sharing on a Linux desktop: the desktop's file chooser (the portal) for
// picking, files in a private temporary folder for sharing, shown by the host's share hook or in
// the desktop's file manager.

#include "platform/desktop/desktop_opener.h"
#include "platform/desktop/file_chooser.h"
#include "services/system/file_picker.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

struct DesktopFilePickerOptions {
  // Null: the desktop portal's file chooser on the session bus.
  std::unique_ptr<platform::desktop::FileChooser> chooser;
  // Null: the desktop portal's OpenDirectory, else the folder with the default handler.
  std::unique_ptr<platform::desktop::DesktopOpener> opener;
  // The application's window in the portal's spelling ("x11:<hex id>", "" when it has no
  // such id), or nothing when there is no window: then shares are not shown. Empty: no window.
  std::function<std::optional<std::string>()> window;
};

std::unique_ptr<FilePicker> makeDesktopFilePicker(DesktopFilePickerOptions options = {});

// "x11:<hex id>" for an X11 window id; "" for 0.
std::string x11ParentWindow(uint64_t windowId);

}  // namespace vantrel
