#pragma once
// The bytes behind a glTF document's buffer views: read for checks, and grown by the data that
// gltfio 1.9 needs written out where the document only implies it. Internal.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace creator3d {

// Most bytes a model may gain before the loader sees it: data written out for accessors without
// a buffer view, and indices of strips, loops and fans made lists.
inline constexpr uint64_t kGlbAddedLimit = uint64_t{256} << 20;

class GlbBuffers {
 public:
  // The document's ranges must have been checked (glbRangeFault); bin is its BIN chunk.
  GlbBuffers(nlohmann::json& document, std::span<const uint8_t> bin);

  // The bytes of a buffer view; nothing when it names none or its buffer cannot be read. Valid
  // until the next addView.
  std::optional<std::span<const uint8_t>> view(uint64_t index);

  // Whether size more bytes stay within kGlbAddedLimit.
  bool canAdd(uint64_t size) const;
  // Appends bytes to the BIN buffer under a new buffer view (stride 0: none) and answers its
  // index. The BIN buffer becomes buffer 0 first when it is not.
  uint64_t addView(std::span<const uint8_t> bytes, uint64_t stride = 0);

  // True once something was added; bin() is then the BIN chunk to write.
  bool grown() const { return grown_; }
  std::span<const uint8_t> bin() const;

 private:
  void makeBinBufferFirst();

  nlohmann::json& document_;
  std::span<const uint8_t> original_;
  std::vector<uint8_t> grownBin_;
  bool grown_ = false;
  uint64_t added_ = 0;
  std::map<uint64_t, std::vector<uint8_t>> decoded_;  // data URI buffers by index
};

}  // namespace creator3d
