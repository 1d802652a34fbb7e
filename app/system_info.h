#pragma once
// The object _creatorUtils.systemInfo() returns.

#include "platform/view/geometry.h"

#include <nlohmann/json.hpp>

#include <optional>

inline constexpr const char* kAppVersion = "1.0.0";

// {"app", "platform": "Linux <major.minor>", "arch", "backend", "cpuCores"} and, with a window
// size, "window": {"width", "height"} truncated to integers.
nlohmann::json systemInfo(std::optional<platform::view::Size> window);
