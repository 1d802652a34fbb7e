/*
 * Keeps one frame under a mutex: store rewrites it in place and bumps the sequence, copyIfNewer
 * copies it out whole only to a reader whose sequence is behind, and clear empties it without
 * rewinding the sequence.
 */
#include "platform/video_frames.h"

#include <cstring>

namespace platform {

void VideoFrames::store(const uint8_t* pixels, int width, int height, int stride, int pixelAspectNumerator,
                        int pixelAspectDenominator) {
  // Null pixels, an empty size or rows longer than the stride are refused; width 640 needs a
  // stride of at least 2560.
  if (pixels == nullptr || width <= 0 || height <= 0 || stride < width * 4) return;
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  std::lock_guard<std::mutex> guard(lock_);
  // Rows are copied one by one to drop each row's padding past width * 4 bytes, so the stored rows
  // are packed.
  latest_.rgba.resize(rowBytes * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row) {
    std::memcpy(latest_.rgba.data() + rowBytes * static_cast<size_t>(row),
                pixels + static_cast<size_t>(stride) * static_cast<size_t>(row), rowBytes);
  }
  latest_.width = width;
  latest_.height = height;
  const bool square = pixelAspectNumerator <= 0 || pixelAspectDenominator <= 0;
  latest_.pixelAspectNumerator = square ? 1 : pixelAspectNumerator;
  latest_.pixelAspectDenominator = square ? 1 : pixelAspectDenominator;
  ++latest_.sequence;
}

bool VideoFrames::copyIfNewer(VideoFrame& out) const {
  std::lock_guard<std::mutex> guard(lock_);
  if (latest_.sequence <= out.sequence || latest_.rgba.empty()) return false;
  out = latest_;
  return true;
}

uint64_t VideoFrames::sequence() const {
  std::lock_guard<std::mutex> guard(lock_);
  return latest_.sequence;
}

void VideoFrames::clear() {
  std::lock_guard<std::mutex> guard(lock_);
  const uint64_t sequence = latest_.sequence;
  latest_ = VideoFrame{};
  latest_.sequence = sequence;  // sequences never go back, so readers never miss a new frame
}

}  // namespace platform
