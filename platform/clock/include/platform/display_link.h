#pragma once
// A display link: calls `onFrame` on the main loop about 60 times a second while it exists.
// Ticks never queue up: a late tick is one tick. Main thread only.

#include <functional>

namespace platform {

class DisplayLink {
 public:
  static constexpr unsigned kFramesPerSecond = 60;

  explicit DisplayLink(std::function<void()> onFrame);
  ~DisplayLink();  // stops the ticks
  DisplayLink(const DisplayLink&) = delete;
  DisplayLink& operator=(const DisplayLink&) = delete;

  // Whether the link's timer could be set up.
  bool running() const { return source_ != 0; }

 private:
  static int fire(void* self);

  std::function<void()> onFrame_;
  unsigned source_ = 0;
};

}  // namespace platform
