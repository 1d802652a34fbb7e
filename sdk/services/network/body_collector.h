#pragma once
// Collects a response body block by block. With a believable Content-Length the blocks go
// straight into one buffer reserved at that size. Without one, the first megabyte grows in that
// buffer and the rest is copied into page-mapped chunks that are joined once at the end into a
// buffer of the received size, each chunk unmapped as soon as it is copied: the body is held
// about once at any moment (freed heap blocks would stay resident and double the peak). It never
// holds more than kMaxBodyBytes (body_bound.h).

#include "services/network/body_bound.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

typedef struct _GBytes GBytes;

namespace vantrel {

class BodyCollector {
 public:
  // Larger declared lengths are not reserved up front: the header alone must not make us
  // allocate.
  static constexpr int64_t kMaxReservation = kMaxBodyBytes;
  // Without a declared length, this much grows in the body buffer before chunks are used.
  static constexpr std::size_t kDirectPrefix = std::size_t{1} << 20;
  static constexpr std::size_t kChunkSize = std::size_t{2} << 20;

  explicit BodyCollector(std::optional<int64_t> declaredLength);
  ~BodyCollector();
  BodyCollector(const BodyCollector&) = delete;
  BodyCollector& operator=(const BodyCollector&) = delete;

  // Copies the block's bytes; the caller keeps its reference. False, with nothing added, when
  // they would make the body larger than kMaxBodyBytes.
  [[nodiscard]] bool append(GBytes* block);
  int64_t size() const { return size_; }
  // The whole body; the collector is empty afterwards.
  std::vector<uint8_t> take();

 private:
  struct Chunk {
    uint8_t* data = nullptr;  // kChunkSize bytes mapped
    std::size_t used = 0;
  };
  void appendToChunks(const uint8_t* bytes, std::size_t length);
  void releaseChunks();

  bool declared_ = false;
  std::vector<uint8_t> body_;
  std::vector<Chunk> chunks_;
  int64_t size_ = 0;
};

}  // namespace vantrel
