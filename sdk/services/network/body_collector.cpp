/*
 * Gathers a response body into one reserved vector or, without a believable declared length and
 * past a one-megabyte prefix, into 2 MiB anonymous mappings that take() joins into a single
 * vector. size_ counts every accepted byte across both stores, so the bound check in append holds
 * for the total.
 */
#include "services/network/body_collector.h"

#include <glib.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace vantrel {

BodyCollector::BodyCollector(std::optional<int64_t> declaredLength) {
  // A declared length of zero, a negative one or one over kMaxReservation leaves declared_ false
  // and nothing reserved, so the body takes the prefix-then-chunks path.
  if (declaredLength && *declaredLength > 0 && *declaredLength <= kMaxReservation) {
    declared_ = true;
    body_.reserve(static_cast<std::size_t>(*declaredLength));
  }
}

BodyCollector::~BodyCollector() { releaseChunks(); }

void BodyCollector::releaseChunks() {
  for (Chunk& chunk : chunks_) {
    if (chunk.data != nullptr) munmap(chunk.data, kChunkSize);
  }
  chunks_.clear();
}

bool BodyCollector::append(GBytes* block) {
  gsize length = 0;
  const auto* bytes = static_cast<const uint8_t*>(g_bytes_get_data(block, &length));
  if (length == 0) return true;
  // size_ only grows by lengths that passed this check, so the difference is never negative;
  // comparing as unsigned keeps a huge gsize from wrapping.
  if (static_cast<uint64_t>(length) > static_cast<uint64_t>(kMaxBodyBytes - size_)) return false;
  size_ += static_cast<int64_t>(length);
  // A body longer than declared keeps growing its buffer: the declared size was a good guess.
  if (declared_ || (chunks_.empty() && body_.size() + length <= kDirectPrefix)) {
    body_.insert(body_.end(), bytes, bytes + length);
    return true;
  }
  appendToChunks(bytes, length);
  return true;
}

void BodyCollector::appendToChunks(const uint8_t* bytes, std::size_t length) {
  while (length > 0) {
    if (chunks_.empty() || chunks_.back().used == kChunkSize) {
      void* mapped = mmap(nullptr, kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
      if (mapped == MAP_FAILED) throw std::bad_alloc();
      chunks_.push_back(Chunk{static_cast<uint8_t*>(mapped), 0});
    }
    Chunk& chunk = chunks_.back();
    const std::size_t count = std::min(length, kChunkSize - chunk.used);
    std::memcpy(chunk.data + chunk.used, bytes, count);
    chunk.used += count;
    bytes += count;
    length -= count;
  }
}

std::vector<uint8_t> BodyCollector::take() {
  if (!chunks_.empty()) {
    body_.reserve(static_cast<std::size_t>(size_));
    for (Chunk& chunk : chunks_) {
      body_.insert(body_.end(), chunk.data, chunk.data + chunk.used);
      // Let go at once, so that the copy and the chunks are never both whole.
      munmap(chunk.data, kChunkSize);
      chunk.data = nullptr;
    }
    chunks_.clear();
  }
  size_ = 0;
  return std::move(body_);
}

}  // namespace vantrel
