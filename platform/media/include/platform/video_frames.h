#pragma once
// The newest decoded video frame of a player, shared between the decoder's streaming thread
// (which writes) and the main thread (which reads). Readers copy out only what is new.

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

struct VideoFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // straight RGBA, rows packed (width * 4 bytes each)
  uint64_t sequence = 0;      // 1 for the first frame, counting up
  // The shape of one pixel (width : height); 1 : 1 for square pixels.
  int pixelAspectNumerator = 1;
  int pixelAspectDenominator = 1;
};

class VideoFrames {
 public:
  // Streaming thread: stores a frame, copying `height` rows of `width * 4` bytes from `stride`.
  // A pixel aspect ratio with a side that is not above 0 counts as square.
  void store(const uint8_t* pixels, int width, int height, int stride, int pixelAspectNumerator = 1,
             int pixelAspectDenominator = 1);

  // Copies the newest frame into `out` when its sequence is above `out.sequence`.
  bool copyIfNewer(VideoFrame& out) const;

  uint64_t sequence() const;
  void clear();

 private:
  mutable std::mutex lock_;
  VideoFrame latest_;
};

}  // namespace platform
