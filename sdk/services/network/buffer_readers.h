#pragma once
// Readers that turn a stored buffer into values for scripts. A stale id prints the byte store's
// stale-id line with the reader's name and gives the reader's fallback.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

// Nesting deeper than this is refused, so that turning the value into script objects cannot
// exhaust the stack.
inline constexpr int kMaxJsonDepth = 1000;

// The buffer parsed as JSON whose top level is an object or an array. Nothing (null for the
// script) for a stale id, a parse failure, another top-level value or too deep a nesting;
// only the stale id prints a line.
std::optional<nlohmann::json> fetchToJson(int64_t id);

// All bytes as strict UTF-8; empty for a stale id or bytes that are not valid UTF-8.
std::string fetchToText(int64_t id);

// Bytes [s, max(s, min(end, n))) with s = start limited to [0, n], decoded with repair.
// Empty for a stale id.
std::string fetchSlice(int64_t id, int64_t start, int64_t end);

}  // namespace vantrel
