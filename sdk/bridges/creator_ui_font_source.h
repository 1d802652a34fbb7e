#pragma once
// Where registerFont takes a face's bytes from: a buffer of the byte store ("id:<n>"), an http
// or https download (status 2xx, at most kMaxFontBytes), or a file URL inside a resource folder
// (read on a worker thread). Anything else gives no bytes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

inline constexpr std::size_t kMaxFontBytes = 64u << 20;

using FontBytes = std::optional<std::vector<std::uint8_t>>;

// Calls `done` exactly once, on the main thread and never inside this call.
void loadFontSource(const std::string& source, std::function<void(FontBytes bytes)> done);

}  // namespace vantrel
