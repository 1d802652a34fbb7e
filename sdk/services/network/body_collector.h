#pragma once
// Collects a response body block by block. With a believable Content-Length the blocks go
// straight into one buffer reserved at that size; otherwise they are kept as they arrive and
// joined once at the end into a buffer reserved at the received size. Either way the blocks and
// the joined body together never hold much more than one copy of the body.

#include <cstdint>
#include <optional>
#include <vector>

typedef struct _GBytes GBytes;

namespace vantrel {

class BodyCollector {
 public:
  // Larger declared lengths are not reserved up front: the header alone must not make us
  // allocate.
  static constexpr int64_t kMaxReservation = int64_t{256} << 20;

  explicit BodyCollector(std::optional<int64_t> declaredLength);
  ~BodyCollector();
  BodyCollector(const BodyCollector&) = delete;
  BodyCollector& operator=(const BodyCollector&) = delete;

  // Takes a reference of its own to `block`.
  void append(GBytes* block);
  int64_t size() const { return size_; }
  // The whole body; the collector is empty afterwards.
  std::vector<uint8_t> take();

 private:
  bool direct_ = false;
  std::vector<uint8_t> body_;
  std::vector<GBytes*> blocks_;
  int64_t size_ = 0;
};

}  // namespace vantrel
