#include "platform/view/view.h"

#include "platform/view/event_dispatcher.h"

#include <algorithm>
#include <cmath>

namespace platform::view {

View::View() : layer_(Layer::make()) { layer_->setDelegate(this); }

View::View(const Rect& frame) : View() { setFrame(frame); }

View::~View() {
  layer_->setDelegate(nullptr);
  for (auto& child : subviews_) child->superview_ = nullptr;
}

void View::drawLayer(Layer&, cairo_t* cr) { draw(cr); }
void View::draw(cairo_t*) {}

// Geometry --------------------------------------------------------------------------------------

void View::setFrame(const Rect& frame) {
  const Size oldSize = frame_.size();
  frame_ = frame;
  layer_->setFrame(frame);
  if (oldSize != frame.size()) {
    // What the resize calls (a scroll view's offset handler, observers) may drop the last other
    // hold on this view.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    resizeSubviews(oldSize);
    didResize(oldSize);
    // Copy: an observer may add observers.
    const auto observers = resizeObservers_;
    for (const auto& observer : observers) observer(*this, oldSize);
  }
}

void View::setBoundsOrigin(Point origin) {
  boundsOrigin_ = origin;
  layer_->setBoundsOrigin(origin);
}

void View::setHidden(bool hidden) {
  const bool hiding = hidden && !isHidden();
  layer_->setHidden(hidden);
  if (!hiding) return;
  // A hidden view takes no keys: typing must not change text nobody sees. Its focus handler
  // may drop the last other hold on this view.
  const std::shared_ptr<View> keep = weak_from_this().lock();
  EventDispatcher::viewWillLeaveTree(*this);
}

void View::resizeSubviews(Size oldSize) {
  // Copy: a subview's resize may change the list.
  auto children = subviews_;
  for (auto& child : children) child->resizeWithOldSuperviewSize(oldSize);
}

namespace {
// Shares `delta` among the flexible parts of one axis in proportion to their sizes (equally
// when they are all zero), as AppKit does.
void distribute(double delta, bool flexLead, bool flexSize, bool flexTrail, double lead, double size, double trail,
                double& newLead, double& newSize) {
  newLead = lead;
  newSize = size;
  const int count = int(flexLead) + int(flexSize) + int(flexTrail);
  if (count == 0 || delta == 0) return;
  double total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
  auto share = [&](bool flex, double part) {
    if (!flex) return 0.0;
    return total > 0 ? delta * part / total : delta / count;
  };
  newLead = lead + share(flexLead, lead);
  newSize = std::max(0.0, size + share(flexSize, size));
}
}  // namespace

void View::resizeWithOldSuperviewSize(Size oldSuper) {
  if (autoresizingMask_ == kAutoresizeNone || !superview_) return;
  const Size newSuper = superview_->frame_.size();
  const unsigned m = autoresizingMask_;
  Rect f = frame_;
  double x, w, y, h;
  distribute(newSuper.width - oldSuper.width, m & kAutoresizeFlexibleLeftMargin, m & kAutoresizeFlexibleWidth,
             m & kAutoresizeFlexibleRightMargin, f.x, f.width, oldSuper.width - f.maxX(), x, w);
  distribute(newSuper.height - oldSuper.height, m & kAutoresizeFlexibleTopMargin, m & kAutoresizeFlexibleHeight,
             m & kAutoresizeFlexibleBottomMargin, f.y, f.height, oldSuper.height - f.maxY(), y, h);
  setFrame({x, y, w, h});
}

// Tree ------------------------------------------------------------------------------------------

void View::placeLayer(View& view, std::size_t index) {
  // The subview's layer goes just below the layer of the subview now above it, else on top.
  if (index + 1 < subviews_.size()) layer_->insertSublayerBelow(view.layer_, subviews_[index + 1]->layer_.get());
  else layer_->addSublayer(view.layer_);
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
  if (!view || view.get() == this || isDescendantOf(view.get())) return;
  if (view->superview_ == this) {
    // Moving within the same superview: take it out first, without notifying.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    const auto old = static_cast<std::size_t>(it - subviews_.begin());
    subviews_.erase(it);
    if (old < index && index > 0) --index;
  } else if (view->superview_) {
    // Leaving its old place drops its key focus, whose handlers may drop the last other hold on
    // this view, place the view somewhere themselves or put this view inside it: what they did
    // stands.
    const std::shared_ptr<View> keep = weak_from_this().lock();
    view->removeFromSuperview();
    if (view->superview_ || isDescendantOf(view.get())) return;
  }
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->superview_ = this;
  ++view->placements_;
  placeLayer(*view, index);
  view->didMoveToSuperview();
}

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [sibling](const auto& v) { return v.get() == sibling; });
  insertSubview(std::move(view), it == subviews_.end() ? 0 : static_cast<std::size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [sibling](const auto& v) { return v.get() == sibling; });
  insertSubview(std::move(view),
                it == subviews_.end() ? subviews_.size() : static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::removeFromSuperview() {
  if (!superview_) return;
  auto keep = shared_from_this();
  // A view that leaves the tree takes no keys any more. Dropping the focus calls the key view's
  // handlers at once; they may detach this view or move it elsewhere, and then it stays as they
  // left it.
  const std::uint64_t placements = placements_;
  EventDispatcher::viewWillLeaveTree(*this);
  if (placements_ != placements || !superview_) return;
  View* parent = superview_;
  auto& list = parent->subviews_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  superview_ = nullptr;
  ++placements_;
  layer_->removeFromSuperlayer();
  didMoveToSuperview();
}

void View::bringSubviewToFront(const View* subview) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(), [subview](const auto& v) { return v.get() == subview; });
  if (it == subviews_.end()) return;
  insertSubview(*it, subviews_.size());
}

bool View::isDescendantOf(const View* ancestor) const {
  for (const View* v = this; v; v = v->superview_)
    if (v == ancestor) return true;
  return false;
}

ViewHost* View::host() const {
  const View* v = this;
  while (v->superview_) v = v->superview_;
  return v->host_;
}

// Coordinates -----------------------------------------------------------------------------------

AffineTransform View::toSuperviewTransform() const {
  // Local bounds space → superview bounds space (model values, as hit testing uses them).
  const AffineTransform t = layer_->transform();
  AffineTransform m = AffineTransform::translation(frame_.x, frame_.y);
  if (!t.isIdentity()) {
    m = m.concatenatedAfter(AffineTransform::translation(frame_.width / 2, frame_.height / 2))
            .concatenatedAfter(t)
            .concatenatedAfter(AffineTransform::translation(-frame_.width / 2, -frame_.height / 2));
  }
  return m.concatenatedAfter(AffineTransform::translation(-boundsOrigin_.x, -boundsOrigin_.y));
}

Point View::convertToWindow(Point local) const {
  Point p = local;
  for (const View* v = this; v; v = v->superview_) p = v->toSuperviewTransform().apply(p);
  return p;
}

Point View::convertFromWindow(Point window) const {
  AffineTransform toWindow;
  for (const View* v = this; v; v = v->superview_) toWindow = v->toSuperviewTransform().then(toWindow);
  return toWindow.inverted().apply(window);
}

Point View::convertPoint(Point point, const View* from) const {
  return convertFromWindow(from ? from->convertToWindow(point) : point);
}

// Hit testing -----------------------------------------------------------------------------------

bool View::pointInside(Point local) const { return bounds().contains(local); }

View* View::hitTest(Point point) {
  if (isHidden() || !userInteractionEnabled_) return nullptr;
  const AffineTransform toSuper = toSuperviewTransform();
  if (!toSuper.invertible()) return nullptr;
  const Point local = toSuper.inverted().apply(point);
  if (!pointInside(local)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    // Hold the child: a hit test override may change the tree.
    auto child = *it;
    if (View* hit = child->hitTest(local)) return hit;
  }
  return this;
}

// Events ----------------------------------------------------------------------------------------

void View::mouseDown(const Event& e) { if (superview_) superview_->mouseDown(e); }
void View::mouseDragged(const Event& e) { if (superview_) superview_->mouseDragged(e); }
void View::mouseUp(const Event& e) { if (superview_) superview_->mouseUp(e); }
void View::mouseMoved(const Event& e) { if (superview_) superview_->mouseMoved(e); }
void View::wheel(const Event& e) { if (superview_) superview_->wheel(e); }
void View::keyDown(const Event& e) { if (superview_) superview_->keyDown(e); }
void View::keyUp(const Event& e) { if (superview_) superview_->keyUp(e); }
void View::textInput(const Event& e) { if (superview_) superview_->textInput(e); }
void View::textEditing(const Event& e) { if (superview_) superview_->textEditing(e); }

}  // namespace platform::view
