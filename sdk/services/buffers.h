#pragma once
// The process-wide byte store. Native code keeps bytes here and hands scripts an integer id,
// counted from 0 and never reused; ids stay valid across world swaps.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class Buffers {
 public:
  Buffers() = delete;

  // Stores a copy of the bytes; the new id.
  static int64_t putBuffer(std::span<const uint8_t> bytes);
  // Stores the bytes without copying them; the new id.
  static int64_t adopt(std::vector<uint8_t>&& bytes);
  // A copy of the stored bytes, or nothing for a stale id.
  static std::optional<std::vector<uint8_t>> get(int64_t id);
  // The stored bytes themselves, shared and never changed, or null for a stale id. They stay
  // valid after the buffer is removed.
  static std::shared_ptr<const std::vector<uint8_t>> share(int64_t id);
  static void remove(int64_t id);

  // Where a buffer's bytes came from (the URL fetched, the local name asked for): code run from
  // the buffer is evaluated under this name, so that errors say which file they are in. Empty
  // when unknown or for a stale id.
  static void setSource(int64_t id, std::string source);
  static std::string source(int64_t id);

  // The line a consumer prints when it finds no bytes: "[Buffers] <operation>: stale id <n>".
  static void reportStale(std::string_view operation, int64_t id);
};

}  // namespace vantrel
