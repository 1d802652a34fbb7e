/*
 * Each reader shares the stored bytes for an id, prints the stale-id line under its own name when
 * they are gone, and views the bytes as text without copying before parsing, validating or
 * slicing.
 */
#include "services/network/buffer_readers.h"

#include "engine/json_text.h"
#include "services/buffers.h"
#include "services/network/utf8_text.h"

#include <algorithm>
#include <string_view>

namespace vantrel {
namespace {

std::string_view asText(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::optional<nlohmann::json> fetchToJson(int64_t id) {
  const auto bytes = Buffers::share(id);
  if (!bytes) {
    Buffers::reportStale("fetchToJson", id);
    return std::nullopt;
  }
  const std::string_view text = asText(*bytes);
  // The depth check runs before parsing, so too deep a nesting is refused without building the
  // value.
  if (!jsonNestingWithin(text, kMaxJsonDepth)) return std::nullopt;
  nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object() && !value.is_array()) return std::nullopt;  // includes parse failure
  return value;
}

std::string fetchToText(int64_t id) {
  const auto bytes = Buffers::share(id);
  if (!bytes) {
    Buffers::reportStale("fetchToText", id);
    return {};
  }
  const std::string_view text = asText(*bytes);
  if (!isValidUtf8(text)) return {};
  return std::string(text);
}

std::string fetchSlice(int64_t id, int64_t start, int64_t end) {
  const auto bytes = Buffers::share(id);
  if (!bytes) {
    Buffers::reportStale("fetchSlice", id);
    return {};
  }
  const auto n = static_cast<int64_t>(bytes->size());
  const int64_t from = std::clamp<int64_t>(start, 0, n);
  // to never falls below from: start 5, end 2, n 10 gives from 5 and to 5, an empty slice; an end
  // past n stops at n.
  const int64_t to = std::max(from, std::min(end, n));
  return repairUtf8(asText(*bytes).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
}

}  // namespace vantrel
