#pragma once
// Opening URLs with the desktop's default application. Only http, https and mailto URLs are
// opened for scripts: anything else could start arbitrary handlers or open local files.

#include <memory>
#include <string>

namespace vantrel {

enum class UrlVerdict { Unparsable, Refused, Allowed };

// Whether a script's text is an http, https or mailto URL; `scheme` gets the refused scheme.
UrlVerdict checkOpenableUrl(const std::string& text, std::string* scheme = nullptr);

class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // Opens an already checked URL. Main thread; failures are only logged.
  virtual void open(const std::string& url) = 0;
};

// g_app_info_launch_default_for_uri.
std::unique_ptr<UrlOpener> makeDesktopUrlOpener();

}  // namespace vantrel
