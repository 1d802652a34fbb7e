/*
 * Scrolls a document view inside a clipping view whose bounds origin is the scroll offset, with a
 * sibling overlay drawing the scroller knobs above both. Every offset change goes through moveTo,
 * which clamps to what the document allows and notifies onOffset_. Wheel events, knob drags and
 * resizes all end there. The knobs show when the overlay is made opaque and fade on a GLib timer.
 * A second timer reports the end of a wheel scroll, which a knob release reports at once. Both
 * timers hold a raw pointer to the view and are cancelled in the destructor.
 */
#include "platform/view/scroll_view.h"

#include "platform/view/animation_group.h"

#include <cairo.h>
#include <glib.h>

#include <algorithm>
#include <cmath>

namespace platform::view {

namespace {

constexpr double kKnobInset = 2;  // between the knob and the edges of its track
// Views with this mask follow the scroll view's width and height.
constexpr unsigned kFill = kAutoresizeFlexibleWidth | kAutoresizeFlexibleHeight;

guint milliseconds(double seconds) { return static_cast<guint>(std::lround(seconds * 1000)); }

// Knob start and length along a track, for a visible part of a document.
void knobSpan(double track, double visible, double document, double offset, double& start, double& length) {
  // Example: a 100-point track, 200 visible of an 800-point document gives a 25-point knob (if the
  // minimum knob length is at most 25). At offset 300 of a 600 range the fraction is 0.5, so the
  // knob starts at 75 * 0.5 = 37.5.
  length = std::clamp(track * visible / document, std::min(ScrollView::kMinimumKnobLength, track), track);
  const double range = document - visible;
  const double fraction = range > 0 ? std::clamp(offset / range, 0.0, 1.0) : 0;
  start = (track - length) * fraction;
}

}  // namespace

// Draws the knobs over the content; presses pass through it to the scroll view's hit test.
class ScrollerOverlay final : public View {
 public:
  // Taking no interaction lets presses fall through; the scroll view's hitTest claims those on a
  // knob.
  explicit ScrollerOverlay(ScrollView* owner) : owner_(owner) { setUserInteractionEnabled(false); }
  // Called from the scroll view's destructor, so a later draw does nothing.
  void forget() { owner_ = nullptr; }

 protected:
  void draw(cairo_t* cr) override {
    if (!owner_) return;
    for (const Rect& knob : {owner_->verticalKnob(), owner_->horizontalKnob()}) {
      if (knob.isEmpty()) continue;
      // A radius of half the shorter side rounds the knob into a pill, traced as four quarter arcs
      // clockwise from the top right.
      const double r = std::min(knob.width, knob.height) / 2;
      cairo_new_sub_path(cr);
      cairo_arc(cr, knob.maxX() - r, knob.y + r, r, -M_PI / 2, 0);
      cairo_arc(cr, knob.maxX() - r, knob.maxY() - r, r, 0, M_PI / 2);
      cairo_arc(cr, knob.x + r, knob.maxY() - r, r, M_PI / 2, M_PI);
      cairo_arc(cr, knob.x + r, knob.y + r, r, M_PI, 3 * M_PI / 2);
      cairo_close_path(cr);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
      cairo_fill(cr);
    }
  }

 private:
  ScrollView* owner_;
};

ScrollView::ScrollView()
    : clip_(View::make()), document_(View::make()), overlay_(View::make<ScrollerOverlay>(this)) {
  clip_->layer().setMasksToBounds(true);
  clip_->setAutoresizingMask(kFill);
  overlay_->setAutoresizingMask(kFill);
  // Hidden until flashScrollers shows it.
  overlay_->layer().setOpacity(0);
  View::addSubview(clip_);
  // Added after the clip so the knobs draw over the content.
  View::addSubview(overlay_);
  clip_->addSubview(document_);
  // A change in the document's size can move the maximum offset below the current one.
  document_->addResizeObserver([this](View&, Size) {
    // The offset handler may drop the last other hold on this view.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    keepInsideDocument();
    overlay_->setNeedsDisplay();
  });
}

ScrollView::~ScrollView() {
  // The GLib callbacks carry this raw pointer, so they must not fire after destruction.
  cancelTimer(liveEndSource_);
  cancelTimer(fadeSource_);
  overlay_->forget();
}

void ScrollView::cancelTimer(unsigned& source) {
  if (source != 0) g_source_remove(source);
  source = 0;
}

Point ScrollView::maximumOffset() const {
  const Size visible = clip_->frame().size();
  const Size document = document_->frame().size();
  // 0 on an axis where the document fits.
  return {std::max(0.0, document.width - visible.width), std::max(0.0, document.height - visible.height)};
}

bool ScrollView::scrollsVertically() const { return maximumOffset().y > 0; }
bool ScrollView::scrollsHorizontally() const { return maximumOffset().x > 0; }

void ScrollView::moveTo(Point point) {
  const Point most = maximumOffset();
  // Non-finite coordinates become 0 and the rest is clamped to [0, maximum], so the handler only
  // ever sees reachable offsets.
  const Point clamped{std::isfinite(point.x) ? std::clamp(point.x, 0.0, most.x) : 0.0,
                      std::isfinite(point.y) ? std::clamp(point.y, 0.0, most.y) : 0.0};
  // An unchanged offset brings no redraw and no notification.
  if (clamped == offset()) return;
  clip_->setBoundsOrigin(clamped);
  overlay_->setNeedsDisplay();
  // A copy: the handler may replace itself or drop the view.
  if (auto handler = onOffset_) handler(clamped);
}

void ScrollView::scrollTo(Point point) { moveTo(point); }

// Re-clamps the current offset after the document or the visible area changed.
void ScrollView::keepInsideDocument() { moveTo(offset()); }

void ScrollView::didResize(Size) {
  keepInsideDocument();
  overlay_->setNeedsDisplay();
}

void ScrollView::setHasVerticalScroller(bool has) {
  vertical_ = has;
  overlay_->setNeedsDisplay();
}

void ScrollView::setHasHorizontalScroller(bool has) {
  horizontal_ = has;
  overlay_->setNeedsDisplay();
}

bool ScrollView::scrollersVisible() const { return overlay_->layer().presentationOpacity() > 0; }

Rect ScrollView::verticalKnob() const {
  if (!vertical_ || !scrollsVertically()) return {};
  const Size size = frame().size();
  // The track stops short of the horizontal scroller's thickness when both show, so the knobs
  // never meet in the corner.
  const double track = size.height - (horizontal_ && scrollsHorizontally() ? kScrollerThickness : 0);
  double start = 0, length = 0;
  // The track is inset at both ends; the knob's place is then shifted by the inset again.
  knobSpan(track - 2 * kKnobInset, size.height, document_->frame().height, offset().y, start, length);
  return {size.width - kScrollerThickness + kKnobInset, kKnobInset + start, kScrollerThickness - 2 * kKnobInset,
          length};
}

Rect ScrollView::horizontalKnob() const {
  if (!horizontal_ || !scrollsHorizontally()) return {};
  const Size size = frame().size();
  const double track = size.width - (vertical_ && scrollsVertically() ? kScrollerThickness : 0);
  double start = 0, length = 0;
  knobSpan(track - 2 * kKnobInset, size.width, document_->frame().width, offset().x, start, length);
  return {kKnobInset + start, size.height - kScrollerThickness + kKnobInset, length,
          kScrollerThickness - 2 * kKnobInset};
}

void ScrollView::flashScrollers() {
  // Nothing to show when neither knob would appear.
  if ((!vertical_ || !scrollsVertically()) && (!horizontal_ || !scrollsHorizontally())) return;
  // Any fade under way is dropped, and the overlay is set fully opaque inside the Transaction
  // scope.
  overlay_->layer().removeAnimation("opacity");
  {
    Transaction noAnimation;
    overlay_->layer().setOpacity(1);
  }
  overlay_->setNeedsDisplay();
  // Each flash restarts the timer, so steady scrolling keeps the knobs up; they fade
  // kScrollerShowSeconds after the last flash.
  cancelTimer(fadeSource_);
  fadeSource_ = g_timeout_add(
      milliseconds(kScrollerShowSeconds),
      [](gpointer self) -> gboolean {
        auto* view = static_cast<ScrollView*>(self);
        view->fadeSource_ = 0;
        // A knob held still keeps its scroller.
        if (view->dragAxis_ != 0) return G_SOURCE_REMOVE;
        AnimationGroupOptions options;
        options.duration = kScrollerFadeSeconds;
        runAnimationGroup(options, [view] { view->overlay_->layer().setOpacity(0); });
        return G_SOURCE_REMOVE;
      },
      this);
}

void ScrollView::scheduleLiveScrollEnd() {
  // Restarted by each wheel event, so the end is reported once, kLiveScrollEndSeconds after the
  // last one.
  cancelTimer(liveEndSource_);
  liveEndSource_ = g_timeout_add(
      milliseconds(kLiveScrollEndSeconds),
      [](gpointer self) -> gboolean {
        auto* view = static_cast<ScrollView*>(self);
        view->liveEndSource_ = 0;
        view->endLiveScroll();
        return G_SOURCE_REMOVE;
      },
      this);
}

void ScrollView::endLiveScroll() {
  // Called through a copy, as with onOffset_.
  if (auto handler = onLiveScrollEnd_) handler();
}

void ScrollView::wheel(const Event& event) {
  // Non-finite deltas are ignored before any timer starts.
  if (!std::isfinite(event.wheelDeltaX) || !std::isfinite(event.wheelDeltaY)) return;
  const Point from = offset();
  flashScrollers();
  scheduleLiveScrollEnd();
  moveTo({from.x + event.wheelDeltaX, from.y + event.wheelDeltaY});
}

View* ScrollView::hitTest(Point point) {
  View* hit = View::hitTest(point);
  if (!hit) return nullptr;
  // The knobs lie over the content and take the press.
  const Point local = convertPoint(point, superview());
  // Only a point that already hit something here is claimed, so a point outside the view still
  // gives null.
  if (verticalKnob().contains(local) || horizontalKnob().contains(local)) return this;
  return hit;
}

void ScrollView::mouseDown(const Event& event) {
  const Point local = convertFromWindow(event.location);
  // 1 for the vertical knob, 2 for the horizontal, 0 when the press is elsewhere and goes to the
  // default handling.
  dragAxis_ = verticalKnob().contains(local) ? 1 : horizontalKnob().contains(local) ? 2 : 0;
  if (dragAxis_ == 0) return View::mouseDown(event);
  dragStart_ = local;
  dragStartOffset_ = offset();
  flashScrollers();
}

void ScrollView::mouseDragged(const Event& event) {
  if (dragAxis_ == 0) return View::mouseDragged(event);
  const Point local = convertFromWindow(event.location);
  const Point most = maximumOffset();
  flashScrollers();
  if (dragAxis_ == 1) {
    const Rect knob = verticalKnob();
    // Travel is how far the knob can move: the track less the knob. Example: a height of 104 with
    // 2-point insets and no horizontal scroller gives a 100-point track. A 25-point knob leaves
    // 75, so with a maximum offset of 600 each point dragged moves the content 8 points.
    const double travel = frame().height - 2 * kKnobInset - knob.height -
                          (horizontal_ && scrollsHorizontally() ? kScrollerThickness : 0);
    // Measured from where the press began, so rounding does not build up over a drag; moveTo
    // clamps the result.
    if (travel > 0) moveTo({offset().x, dragStartOffset_.y + (local.y - dragStart_.y) * most.y / travel});
  } else {
    const Rect knob = horizontalKnob();
    const double travel = frame().width - 2 * kKnobInset - knob.width -
                          (vertical_ && scrollsVertically() ? kScrollerThickness : 0);
    if (travel > 0) moveTo({dragStartOffset_.x + (local.x - dragStart_.x) * most.x / travel, offset().y});
  }
}

void ScrollView::mouseUp(const Event& event) {
  if (dragAxis_ == 0) return View::mouseUp(event);
  // The new flash starts the fade the timer skipped while the knob was held, and the live scroll
  // ends at once rather than after the wheel delay.
  dragAxis_ = 0;
  flashScrollers();
  endLiveScroll();
}

}  // namespace platform::view
