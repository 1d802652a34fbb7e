#pragma once
// Shows short messages one after another in a dark rounded box near the bottom of a host view,
// fading each in and out. Main thread only.

#include "platform/view/label.h"
#include "platform/view/view.h"

#include <JavaScriptCore/JavaScript.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

// Names the script world whose call asks for toasts while it lives, so that the toasts it asks
// for end with that world. Toasts asked for outside such a scope belong to no world.
class ToastOrigin {
 public:
  explicit ToastOrigin(JSContextRef context);
  ~ToastOrigin();
  ToastOrigin(const ToastOrigin&) = delete;
  ToastOrigin& operator=(const ToastOrigin&) = delete;

  static JSGlobalContextRef current() { return current_; }

 private:
  JSGlobalContextRef previous_;
  static inline JSGlobalContextRef current_ = nullptr;
};

class ToastView : public platform::view::View {
 public:
  static constexpr double kPaddingX = 12;
  static constexpr double kPaddingY = 8;
  static constexpr double kMaxWidthFraction = 0.8;
  static constexpr double kBottomDistance = 60;
  static constexpr double kFadeSeconds = 0.3;
  static constexpr double kCornerRadius = 12;
  static constexpr const char* kHoldKey = "toastHold";

  ToastView();

  // Queues a toast for `host`; shows it at once when none is showing. The toast belongs to the
  // world of the ToastOrigin in scope, if any.
  void createToast(const std::string& message, long long milliseconds, const std::shared_ptr<View>& host);

  // Per-world release, for every presenter: that world's toasts leave the queue, the one on show
  // goes at once, and the next one (of another world) shows.
  static void releaseAll(JSContextRef context);

  const platform::view::Label& label() const { return *label_; }
  const std::deque<std::pair<std::string, long long>>& messageQueue() const { return messageQueue_; }
  bool isShowing() const { return isShowing_; }

 private:
  void showHead();
  void holdThenFadeOut(long long milliseconds);
  void finishHead();
  void dropWorld(JSGlobalContextRef world);

  std::shared_ptr<platform::view::Label> label_;
  std::deque<std::pair<std::string, long long>> messageQueue_;
  std::deque<JSGlobalContextRef> worlds_;  // the world of each queued toast; null for none
  bool isShowing_ = false;
  // Counts the toasts put on show: the fades and the pause of one taken off early end nothing.
  unsigned long long showing_ = 0;
  std::weak_ptr<View> host_;

  static inline std::vector<std::weak_ptr<ToastView>> presenters_;
};

}  // namespace vantrel
