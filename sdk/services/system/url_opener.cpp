/*
 * Vets script text as an http, https or mailto URL and opens vetted URLs with the desktop's
 * default handler through GIO.
 */
#include "services/system/url_opener.h"

#include "platform/print_line.h"

#include <gio/gio.h>

#include <algorithm>

namespace vantrel {
namespace {

class DesktopUrlOpener final : public UrlOpener {
 public:
  void open(const std::string& url) override {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
      // A launch failure is only logged; the caller learns nothing of it.
      platform::printLine(std::string("Vantrel: openUrl failed: ") + (error != nullptr ? error->message : "unknown error"));
      g_clear_error(&error);
    }
  }
};

}  // namespace

UrlVerdict checkOpenableUrl(const std::string& text, std::string* scheme) {
  // White space and control characters make the text no URL (GLib lets some through).
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
  // Empty text, any space or control byte, or text GLib cannot parse as an absolute URI is
  // Unparsable before the scheme is looked at.
  if (text.empty() || !plain || !g_uri_is_valid(text.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    return UrlVerdict::Unparsable;
  }
  char* found = g_uri_parse_scheme(text.c_str());
  std::string name = found != nullptr ? found : "";
  g_free(found);
  // Schemes compare without regard to case, so an upper-case "HTTPS" is Allowed.
  for (char& c : name) c = g_ascii_tolower(c);
  if (name == "http" || name == "https" || name == "mailto") return UrlVerdict::Allowed;
  // Only a refusal fills `scheme`, and it gets the lower-cased name.
  if (scheme != nullptr) *scheme = name;
  return UrlVerdict::Refused;
}

std::unique_ptr<UrlOpener> makeDesktopUrlOpener() { return std::make_unique<DesktopUrlOpener>(); }

}  // namespace vantrel
