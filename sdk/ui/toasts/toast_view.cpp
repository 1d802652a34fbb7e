/*
 * Queues toast messages on each toast view and shows the head one near the bottom of its host. The
 * head fades in, holds for its duration and fades out before the next one shows. Each queued
 * message is paired with the world that a ToastOrigin made current when it was queued. A static
 * list of presenters lets releaseAll drop one world's toasts from every toast view. showing_ is
 * bumped on each show and on an early removal. Each animation completion compares it with the
 * value it captured, so a stale completion does nothing.
 */
#include "ui/toasts/toast_view.h"

#include "platform/view/animation.h"
#include "platform/view/animation_group.h"

#include <algorithm>

namespace vantrel {

namespace pv = platform::view;

ToastOrigin::ToastOrigin(JSContextRef context)
    : previous_(std::exchange(current_, context ? JSContextGetGlobalContext(context) : nullptr)) {}

ToastOrigin::~ToastOrigin() { current_ = previous_; }

ToastView::ToastView() : label_(pv::View::make<pv::Label>("")) {
  layer().setBackgroundColor(pv::Color::black().withAlpha(0.7));
  layer().setCornerRadius(kCornerRadius);
  layer().setMasksToBounds(true);
  pv::TextStyle style;
  style.size = 15;
  style.weight = 500;
  style.color = pv::Color::white();
  style.alignment = pv::TextAlignment::Center;
  style.lineBreak = pv::LineBreak::WordWrap;
  style.maxLines = 0;
  label_->setTextStyle(style);
  label_->setUserInteractionEnabled(false);
  // Neither the label nor the box takes presses, so a toast never blocks the views beneath it.
  setUserInteractionEnabled(false);
  addSubview(label_);
}

void ToastView::createToast(const std::string& message, long long milliseconds, const std::shared_ptr<View>& host) {
  // Each call replaces the host; showHead reads host_ again for every toast it shows.
  host_ = host;
  // The message and its world are pushed together, which keeps messageQueue_ and worlds_ aligned
  // index for index; dropWorld relies on that.
  messageQueue_.emplace_back(message, milliseconds);
  worlds_.push_back(ToastOrigin::current());
  // Expired presenters are pruned and this view is added once, so releaseAll can reach it.
  std::erase_if(presenters_, [](const std::weak_ptr<ToastView>& presenter) { return presenter.expired(); });
  const auto self = std::static_pointer_cast<ToastView>(shared_from_this());
  if (std::none_of(presenters_.begin(), presenters_.end(),
                   [&](const std::weak_ptr<ToastView>& presenter) { return presenter.lock() == self; }))
    presenters_.push_back(self);
  // While a toast is showing, the new one just waits; finishHead shows it later.
  if (isShowing_) return;
  isShowing_ = true;
  showHead();
}

void ToastView::showHead() {
  std::shared_ptr<View> host = host_.lock();
  // When the host is gone the queue is kept but nothing shows; the next createToast calls showHead
  // again.
  if (!host || messageQueue_.empty()) {
    isShowing_ = false;
    return;
  }
  const auto [message, milliseconds] = messageQueue_.front();
  label_->setText(message);
  const pv::Rect hostBounds = host->bounds();
  const double maxWidth = kMaxWidthFraction * hostBounds.width;
  const pv::Size fitting = label_->fittingSize(std::max(maxWidth - 2 * kPaddingX, 0.0));
  // For a host 400 wide, maxWidth is 320 and the label may use 296; a label that fits in 100×18
  // then gives a box of 124×34.
  const double width = std::min(fitting.width + 2 * kPaddingX, maxWidth);
  const double height = fitting.height + 2 * kPaddingY;
  // Views here have a top-left origin: 60 points above the bottom edge.
  setFrame(pv::Rect((hostBounds.width - width) / 2, hostBounds.height - height - kBottomDistance, width, height));
  label_->setFrame(pv::Rect(kPaddingX, kPaddingY, std::max(width - 2 * kPaddingX, 0.0),
                            std::max(height - 2 * kPaddingY, 0.0)));
  {
    pv::Transaction still;
    // Opacity is reset to 0 inside its own transaction scope, so the fade-in below starts from
    // clear even if the view was left partway through a fade.
    layer().setOpacity(0);
  }
  removeFromSuperview();
  host->addSubview(std::static_pointer_cast<ToastView>(shared_from_this()));
  std::weak_ptr<ToastView> self = std::static_pointer_cast<ToastView>(shared_from_this());
  // Each show takes a new number, and the fade-in completion moves on to the hold only when no
  // later show or drop has changed it.
  const unsigned long long shown = ++showing_;
  pv::runAnimationGroup({kFadeSeconds, pv::TimingFunction::EaseInEaseOut, true}, [this] { layer().setOpacity(1); },
                        [self, milliseconds, shown] {
                          auto toast = self.lock();
                          if (toast && toast->showing_ == shown) toast->holdThenFadeOut(milliseconds);
                        });
}

void ToastView::holdThenFadeOut(long long milliseconds) {
  std::weak_ptr<ToastView> self = std::static_pointer_cast<ToastView>(shared_from_this());
  // The pause runs on the view layer's clock (a still animation), so tests can step it; a zero
  // or negative duration leaves no pause between the fades.
  pv::Animation hold;
  hold.property = pv::AnimatedProperty::Opacity;
  hold.from = 1.0;
  hold.to = 1.0;
  // For example, 2500 ms gives a 2.5 s hold.
  hold.duration = static_cast<double>(std::max(milliseconds, 0LL)) / 1000.0;
  hold.timing = pv::TimingFunction::Linear;
  hold.completion = [self, shown = showing_](bool) {
    auto toast = self.lock();
    if (!toast || toast->showing_ != shown) return;
    ToastView* raw = toast.get();
    pv::runAnimationGroup({kFadeSeconds, pv::TimingFunction::EaseInEaseOut, true}, [raw] { raw->layer().setOpacity(0); },
                          [self, shown] {
                            auto done = self.lock();
                            if (done && done->showing_ == shown) done->finishHead();
                          });
  };
  layer().addAnimation(kHoldKey, std::move(hold));
}

void ToastView::finishHead() {
  removeFromSuperview();
  // The head message and its world are popped together, which keeps both queues aligned.
  if (!messageQueue_.empty()) messageQueue_.pop_front();
  if (!worlds_.empty()) worlds_.pop_front();
  isShowing_ = false;
  if (!messageQueue_.empty()) {
    isShowing_ = true;
    showHead();
  }
}

void ToastView::releaseAll(JSContextRef context) {
  // A null context names no world, so nothing is dropped.
  if (context == nullptr) return;
  const JSGlobalContextRef world = JSContextGetGlobalContext(context);
  // A copy: showing the next toast may add a presenter.
  const std::vector<std::weak_ptr<ToastView>> presenters = presenters_;
  for (const auto& presenter : presenters)
    if (auto toast = presenter.lock()) toast->dropWorld(world);
}

void ToastView::dropWorld(JSGlobalContextRef world) {
  // This is checked before erasing, because the erase loop may move an entry of another world to
  // the front.
  const bool headGoes = !worlds_.empty() && worlds_.front() == world;
  // The loop walks backwards so that erasing index i leaves the indices still to visit unchanged;
  // for worlds [A,B,A], dropping A erases index 2 and then index 0, leaving [B].
  for (std::size_t i = worlds_.size(); i-- > 0;) {
    if (worlds_[i] != world) continue;
    worlds_.erase(worlds_.begin() + static_cast<std::ptrdiff_t>(i));
    messageQueue_.erase(messageQueue_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Only a head that is on show is taken down; otherwise the queue just shrinks.
  if (!headGoes || !isShowing_) return;
  // The toast on show goes now; its fades and pause, ended here, end nothing more.
  ++showing_;
  layer().removeAllAnimations();
  {
    pv::Transaction still;
    layer().setOpacity(0);
  }
  removeFromSuperview();
  isShowing_ = false;
  // The next remaining toast shows at once; it belongs to another world because this world's
  // entries were erased.
  if (!messageQueue_.empty()) {
    isShowing_ = true;
    showHead();
  }
}

}  // namespace vantrel
