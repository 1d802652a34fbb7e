#include "services/network/body_collector.h"

#include <glib.h>

namespace vantrel {

BodyCollector::BodyCollector(std::optional<int64_t> declaredLength) {
  if (declaredLength && *declaredLength > 0 && *declaredLength <= kMaxReservation) {
    direct_ = true;
    body_.reserve(static_cast<std::size_t>(*declaredLength));
  }
}

BodyCollector::~BodyCollector() {
  for (GBytes* block : blocks_) g_bytes_unref(block);
}

void BodyCollector::append(GBytes* block) {
  gsize length = 0;
  const auto* bytes = static_cast<const uint8_t*>(g_bytes_get_data(block, &length));
  size_ += static_cast<int64_t>(length);
  if (direct_) {
    body_.insert(body_.end(), bytes, bytes + length);
  } else {
    blocks_.push_back(g_bytes_ref(block));
  }
}

std::vector<uint8_t> BodyCollector::take() {
  if (!direct_) {
    body_.reserve(static_cast<std::size_t>(size_));
    // Each block is let go as soon as it is copied.
    for (GBytes*& block : blocks_) {
      gsize length = 0;
      const auto* bytes = static_cast<const uint8_t*>(g_bytes_get_data(block, &length));
      body_.insert(body_.end(), bytes, bytes + length);
      g_bytes_unref(block);
      block = nullptr;
    }
    blocks_.clear();
  }
  size_ = 0;
  return std::move(body_);
}

}  // namespace vantrel
