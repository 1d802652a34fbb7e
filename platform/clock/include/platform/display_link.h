#pragma once
// A display link: calls `onFrame` on the main loop about 60 times a second while it exists and
// is active. Ticks never queue up: a late tick is one tick. An inactive link keeps existing but
// does not wake the process; its owner makes it active again when it needs frames. Main thread
// only.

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
  bool running() const { return usable_; }

  // Inactive: no ticks (and no wake-ups) until it is made active again. A link starts active;
  // may be called from inside its own frame.
  void setActive(bool active);
  bool active() const { return source_ != 0; }

 private:
  static int fire(void* self);
  unsigned schedule();

  std::function<void()> onFrame_;
  unsigned source_ = 0;
  bool usable_ = false;
};

}  // namespace platform
