#pragma once
// Wakes a scene view whose frames stopped while nothing moved. While it watches, every turn of
// the main loop asks `wanted` before the loop waits, and the first turn that finds it true calls
// `wake` (the watch then ends). Whatever may change a scene - a script run by a timer, a network
// answer, input - runs in some dispatch of the loop, and the next turn sees it: the view learns
// of the change without ticks of its own, and while nothing happens the loop, and the process,
// sleep. `wanted` is asked often: it reads state and never calls a script. Main thread only.

#include <functional>

typedef struct _GSource GSource;

namespace vantrel {

class FrameWake {
 public:
  FrameWake(std::function<bool()> wanted, std::function<void()> wake);
  ~FrameWake();
  FrameWake(const FrameWake&) = delete;
  FrameWake& operator=(const FrameWake&) = delete;

  void watch() { watching_ = true; }
  void stop() { watching_ = false; }
  bool watching() const { return watching_; }

 private:
  static int prepare(GSource* source, int* timeout);
  static int dispatch(GSource* source, int (*)(void*), void*);

  std::function<bool()> wanted_;
  std::function<void()> wake_;
  GSource* source_ = nullptr;
  bool watching_ = false;
};

}  // namespace vantrel
