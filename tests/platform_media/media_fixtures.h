#pragma once
// Media made at test time with GStreamer's own test sources, in a private temporary folder:
// half a second of tone (WAV) and one second of a red 32 x 24 picture at 30 frames per second
// (MJPEG in AVI). Players in tests use the fake audio sink, so no sound device is needed.

#include <string>

namespace testing {

// Runs a GStreamer pipeline description that ends in an encoder or muxer into `folder/name`;
// the file:// URI of the result ("" and a test failure when it cannot be made).
std::string makeMediaFile(const std::string& folder, const std::string& name, const std::string& pipeline);

struct MediaFixtures {
  MediaFixtures();
  ~MediaFixtures();
  MediaFixtures(const MediaFixtures&) = delete;
  MediaFixtures& operator=(const MediaFixtures&) = delete;

  std::string folder;
  std::string toneUri;      // file:// URI, 0.5 s
  std::string redVideoUri;  // file:// URI, 1 s, 32 x 24
};

}  // namespace testing
