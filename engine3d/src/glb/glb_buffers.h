#pragma once
// The bytes behind a glTF document's buffer views: read for checks, and grown by the data that
// gltfio 1.9 needs written out where the document only implies it. Internal.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace creator3d {

// Most bytes a GLB of glbSize bytes may gain before the loader sees it (data written out for
// accessors without a buffer view, indices of strips, loops and fans made lists): 16 times its
// size and 1 MiB, at most 256 MiB. Sound models stay well inside: a fan of byte indices grows
// sixfold, and Filament 1.9 morphs four targets at most, each of positions, normals and tangents
// written out in full about thirteen times its positions; zeros a document only implies may
// not cost a tiny file hundreds of MB.
uint64_t glbAddedLimit(uint64_t glbSize);

class GlbBuffers {
 public:
  // bin is the document's BIN chunk, and addedLimit the most bytes that addView may add
  // (glbAddedLimit). Views may be read on any document; adding wants its ranges checked
  // (glbRangeFault, which reads through these buffers).
  GlbBuffers(nlohmann::json& document, std::span<const uint8_t> bin, uint64_t addedLimit);

  // The bytes of a buffer view; nothing when it names none or its buffer cannot be read. Valid
  // while the GlbBuffers lives: growing never moves them.
  std::optional<std::span<const uint8_t>> view(uint64_t index);

  // Whether size more bytes stay within the limit, and the refusal when they do not.
  bool canAdd(uint64_t size) const;
  std::string limitFault() const;
  // Appends size zero bytes to the BIN buffer under a new buffer view (stride 0: none), to be
  // written in place; answers the view's index and its bytes. The BIN buffer becomes buffer 0
  // first when it is not. Only after canAdd(size).
  struct AddedView {
    uint64_t index = 0;
    std::span<uint8_t> bytes;
  };
  AddedView addView(uint64_t size, uint64_t stride = 0);

  // True once something was added; bin() is then the BIN chunk to write.
  bool grown() const { return grown_; }
  std::span<const uint8_t> bin() const;
  // The grown BIN chunk itself, handed over with room to spare for what goes before it (the
  // GlbBuffers is done with after this).
  std::vector<uint8_t> takeGrownBin() { return std::move(grownBin_); }

 private:
  void makeBinBufferFirst();

  nlohmann::json& document_;
  std::span<const uint8_t> original_;
  uint64_t addedLimit_ = 0;
  // Reserved once for all the limit allows, so that views read from it never move.
  std::vector<uint8_t> grownBin_;
  bool grown_ = false;
  uint64_t added_ = 0;
  std::map<uint64_t, std::vector<uint8_t>> decoded_;  // data URI buffers by index
};

}  // namespace creator3d
