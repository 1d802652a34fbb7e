#include "x_window_errors.h"

#include "platform/print_line.h"

#include <X11/Xlib.h>
#include <glib.h>

#include <map>
#include <mutex>
#include <string>

namespace platform::view::detail {

namespace {

struct Watched {
  std::mutex lock;
  // Never shrinks: errors about a window may arrive long after it went.
  std::map<unsigned long, std::shared_ptr<std::atomic<bool>>> windows;
};

Watched& watched() {
  static auto* table = new Watched();
  return *table;
}

// No request to the server from here: Xlib forbids it inside an error handler.
int onXError(Display* display, XErrorEvent* error) {
  {
    Watched& table = watched();
    const std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.windows.find(error->resourceid);
    if (found != table.windows.end()) {
      if (error->error_code == BadWindow || error->error_code == BadDrawable) found->second->store(true);
      if (found->second->load()) {
        // Its owner learns of it on the main loop's next turn.
        g_main_context_wakeup(nullptr);
        return 0;
      }
    }
  }
  char text[160] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  platform::printErrorLine("vantrel: the X server refused a request (" + std::string(text) + ", request " +
                           std::to_string(error->request_code) + "." + std::to_string(error->minor_code) +
                           "); going on");
  return 0;
}

}  // namespace

void installXErrorHandler() { XSetErrorHandler(onXError); }

std::shared_ptr<std::atomic<bool>> watchXWindow(unsigned long window) {
  Watched& table = watched();
  const std::lock_guard<std::mutex> guard(table.lock);
  auto flag = std::make_shared<std::atomic<bool>>(false);
  table.windows[window] = flag;
  return flag;
}

void forgetXWindow(unsigned long window) {
  Watched& table = watched();
  const std::lock_guard<std::mutex> guard(table.lock);
  auto found = table.windows.find(window);
  if (found != table.windows.end()) found->second->store(true);
}

}  // namespace platform::view::detail
