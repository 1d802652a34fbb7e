#pragma once
// What is known about the stored bundle update, kept as "update-state.json".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace vantrel {

struct UpdateState {
  std::string url;       // the endpoint the stored body came from, as absolute text
  std::string baseline;  // hash text of the embedded bundle when the update was stored
  std::string hash;      // hash text of the stored update
  std::optional<std::string> etag;
  std::optional<std::string> lastModified;

  // Nothing for a missing, unreadable or malformed file.
  static std::optional<UpdateState> read(const std::filesystem::path& file);
  std::string toJson() const;  // compact; absent validators left out
};

// SHA-256 of the bytes as 64 lower-case hex digits.
std::string sha256Text(std::span<const uint8_t> bytes);

}  // namespace vantrel
