/*
 * Builds the JSON object described in the header from uname, the hardware thread count and an
 * optional window size. When uname fails, the platform reads "Linux 0.0" and the arch "unknown"
 * instead.
 */
#include "system_info.h"

#include <sys/utsname.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// "6.1" from "6.1.0-18-amd64".
std::string kernelMajorMinor(const char* release) {
  unsigned major = 0;
  unsigned minor = 0;
  // A release that does not begin with two dot-separated numbers is returned unchanged.
  if (std::sscanf(release, "%u.%u", &major, &minor) != 2) return release;
  return std::to_string(major) + "." + std::to_string(minor);
}

long long truncated(double value) {
  // NaN and infinities report 0, since the cast would be undefined for them; otherwise 1279.9
  // gives 1279 and -0.5 gives 0.
  if (!std::isfinite(value)) return 0;
  return static_cast<long long>(std::trunc(value));
}

}  // namespace

nlohmann::json systemInfo(std::optional<platform::view::Size> window) {
  utsname names{};
  const bool known = uname(&names) == 0;
  nlohmann::json info = {
      {"app", kAppVersion},
      {"platform", std::string("Linux ") + (known ? kernelMajorMinor(names.release) : std::string("0.0"))},
      {"arch", known ? std::string(names.machine) : std::string("unknown")},
      {"backend", "OpenGL (Filament)"},
      {"cpuCores", std::max(1u, std::thread::hardware_concurrency())},
  };
  if (window) info["window"] = {{"width", truncated(window->width)}, {"height", truncated(window->height)}};
  return info;
}
