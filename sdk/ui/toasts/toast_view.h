#pragma once
// Shows short messages one after another in a dark rounded box near the bottom of a host view,
// fading each in and out. Main thread only.

#include "platform/view/label.h"
#include "platform/view/view.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>

namespace vantrel {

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

  // Queues a toast for `host`; shows it at once when none is showing.
  void createToast(const std::string& message, long long milliseconds, const std::shared_ptr<View>& host);

  const platform::view::Label& label() const { return *label_; }
  const std::deque<std::pair<std::string, long long>>& messageQueue() const { return messageQueue_; }
  bool isShowing() const { return isShowing_; }

 private:
  void showHead();
  void holdThenFadeOut(long long milliseconds);
  void finishHead();

  std::shared_ptr<platform::view::Label> label_;
  std::deque<std::pair<std::string, long long>> messageQueue_;
  bool isShowing_ = false;
  std::weak_ptr<View> host_;
};

}  // namespace vantrel
