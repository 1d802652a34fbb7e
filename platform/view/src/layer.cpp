/*
 * Holds a tree of layers with shared_ptr children and raw superlayer pointers, plus visual
 * properties, keyed animations and Cairo drawing. Each setter routes a real change through
 * changed(), which bumps version_, drops cached extents up the ancestor chain and reports a layer
 * change. The frame, transform and opacity setters may start an implicit animation from the value
 * currently shown. The presentation getters overlay running animations, read at the animation
 * clock, on the stored values. A layer stays registered as animated while it holds any animation,
 * and endFinishedAnimations retires them. drawSelf and drawBorder paint one layer at its
 * presentation size.
 */
#include "platform/view/layer.h"

#include "platform/main_loop.h"
#include "platform/view/animation_clock.h"
#include "platform/view/animation_group.h"
#include "animation_registry.h"
#include "change_notice.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::view {

namespace {
// Non-finite, zero or negative values become 0: NaN and -3 give 0, while 2.5 stays 2.5.
double sanitizedNonNegative(double v) { return std::isfinite(v) && v > 0 ? v : 0; }
}  // namespace

Layer::Layer() = default;

Layer::~Layer() {
  detail::unregisterAnimatedLayer(this);
  // Children may outlive this layer through their own shared_ptrs, so their back pointer is
  // cleared rather than left pointing at this layer.
  for (auto& child : sublayers_) child->superlayer_ = nullptr;
  // Pending completions still run, later on the main loop, and are told the animation did not
  // finish.
  for (auto& [key, animation] : animations_)
    if (animation.completion) platform::postToMain([c = std::move(animation.completion)] { c(false); });
}

void Layer::changed() {
  ++version_;
  forgetExtents();
  detail::noteLayerChange();
}

void Layer::forgetExtents() {
  // This layer's extent is always dropped. The walk upward then stops at the first ancestor whose
  // extent is already unknown.
  drawRecord_.extentKnown = false;
  // An ancestor whose extent is not known either has none to forget, or leaves this subtree out.
  for (Layer* up = superlayer_; up && up->drawRecord_.extentKnown; up = up->superlayer_) {
    up->drawRecord_.extentKnown = false;
  }
}
void Layer::setNeedsDisplay() { changed(); }

// Follows superlayer_ to the top. A detached layer is its own root.
Layer* Layer::rootLayer() {
  Layer* layer = this;
  while (layer->superlayer_) layer = layer->superlayer_;
  return layer;
}

// Tree ------------------------------------------------------------------------------------------

void Layer::detachChild(Layer* child) {
  // A pointer that is not a child is ignored.
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [child](const auto& l) { return l.get() == child; });
  if (it == sublayers_.end()) return;
  // What the child showed must be painted over at the next composition. Even one never drawn
  // counts as a change: taking it away may uncover what it would have hidden.
  if (child->drawRecord_.drawn) rootLayer()->pendingDamage_.push_back(child->drawRecord_.subtreeBox);
  detail::noteLayerChange();
  // The damage is recorded on the old root before the link is cut. From here on the child is a
  // root of its own.
  child->superlayer_ = nullptr;
  sublayers_.erase(it);
  // Drops this layer's extent and its ancestors', which still covered the removed subtree.
  forgetExtents();
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, std::size_t index) {
  // A null layer or the layer itself is refused silently.
  if (!layer || layer.get() == this) return;
  for (Layer* up = this; up; up = up->superlayer_)
    if (up == layer.get()) return;  // would make a cycle
  // Detaching first matters: if the layer is already a child here, removing it shifts later
  // siblings down, and the clamp below keeps the index in range.
  layer->removeFromSuperlayer();
  index = std::min(index, sublayers_.size());
  layer->superlayer_ = this;
  // Damage the layer collected while it was a root, from children it lost, moves to the new root
  // so that area is still painted over.
  if (!layer->pendingDamage_.empty()) {
    auto& target = rootLayer()->pendingDamage_;
    target.insert(target.end(), layer->pendingDamage_.begin(), layer->pendingDamage_.end());
    layer->pendingDamage_.clear();
  }
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
  // Called on the inserted layer so its extent and those of all its new ancestors are dropped.
  sublayers_[index]->changed();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void Layer::insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling) {
  if (!layer || layer.get() == sibling) return;
  // Take it out first: that may move the sibling's index.
  layer->removeFromSuperlayer();
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [sibling](const auto& l) { return l.get() == sibling; });
  // A sibling that is not found here puts the layer at the bottom, at index 0.
  insertSublayer(std::move(layer), it == sublayers_.end() ? 0 : static_cast<std::size_t>(it - sublayers_.begin()));
}

void Layer::insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling) {
  if (!layer || layer.get() == sibling) return;
  layer->removeFromSuperlayer();
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [sibling](const auto& l) { return l.get() == sibling; });
  // The layer goes just after the sibling, or on top if the sibling is not found. For children [A,
  // B, C], inserting X above B gives [A, B, X, C].
  insertSublayer(std::move(layer),
                 it == sublayers_.end() ? sublayers_.size() : static_cast<std::size_t>(it - sublayers_.begin()) + 1);
}

void Layer::removeFromSuperlayer() {
  if (!superlayer_) return;
  // Keeps this layer alive until the call returns, because erasing it from the parent's list may
  // drop the last shared_ptr to it.
  auto keep = shared_from_this();
  superlayer_->detachChild(this);
}

// Properties ------------------------------------------------------------------------------------

void Layer::animateImplicitly(AnimatedProperty property, AnimationValue from, AnimationValue to, const char* key) {
  const AnimationGroupOptions* options = detail::implicitAnimationOptions();
  // When no implicit-animation options are open, setters take effect without any animation.
  if (!options) return;
  Animation animation;
  animation.property = property;
  animation.from = std::move(from);
  animation.to = std::move(to);
  animation.duration = options->duration;
  animation.timing = options->timing;
  // The key is the property name, so a new implicit change replaces the animation still running
  // for that property.
  addAnimation(key, std::move(animation));
}

void Layer::setFrame(const Rect& frame) {
  if (frame == frame_) return;
  // Read before the assignment, so the animation starts from what is shown now, even partway
  // through an earlier animation, and the value does not jump.
  const Rect shown = presentationFrame();
  frame_ = frame;
  animateImplicitly(AnimatedProperty::Frame, shown, frame, "frame");
  changed();
}

void Layer::setBoundsOrigin(Point origin) {
  if (origin == boundsOrigin_) return;
  boundsOrigin_ = origin;
  changed();
}

void Layer::setTransform(const AffineTransform& transform) {
  if (transform == transform_) return;
  const AffineTransform shown = presentationTransform();
  transform_ = transform;
  animateImplicitly(AnimatedProperty::Transform, shown, transform, "transform");
  changed();
}

void Layer::setZPosition(double z) {
  // A non-finite z is stored as 0.
  if (!std::isfinite(z)) z = 0;
  if (z == zPosition_) return;
  zPosition_ = z;
  changed();
}

void Layer::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  changed();
}

void Layer::setOpacity(double opacity) {
  // NaN becomes fully opaque. Other values are clamped, so 1.4 gives 1 and -0.2 gives 0.
  opacity = std::isnan(opacity) ? 1.0 : std::clamp(opacity, 0.0, 1.0);
  if (opacity == opacity_) return;
  const double shown = presentationOpacity();
  opacity_ = opacity;
  animateImplicitly(AnimatedProperty::Opacity, shown, opacity, "opacity");
  changed();
}

void Layer::setBackgroundColor(std::optional<Color> color) {
  if (color == backgroundColor_) return;
  backgroundColor_ = color;
  changed();
}

void Layer::setBorderWidth(double width) {
  width = sanitizedNonNegative(width);
  if (width == borderWidth_) return;
  borderWidth_ = width;
  changed();
}

void Layer::setBorderColor(Color color) {
  if (color == borderColor_) return;
  borderColor_ = color;
  changed();
}

void Layer::setCornerRadius(double radius) {
  radius = sanitizedNonNegative(radius);
  if (radius == cornerRadius_) return;
  cornerRadius_ = radius;
  changed();
}

void Layer::setMaskedCorners(unsigned mask) {
  // Bits outside the four corners are dropped before the comparison.
  mask &= kAllCorners;
  if (mask == maskedCorners_) return;
  maskedCorners_ = mask;
  changed();
}

void Layer::setMasksToBounds(bool masks) {
  if (masks == masksToBounds_) return;
  masksToBounds_ = masks;
  changed();
}

void Layer::setContents(Image image) {
  // There is no equality check here, so setting an image always counts as a change.
  contents_ = std::move(image);
  changed();
}

void Layer::setContentsGravity(ContentsGravity gravity) {
  if (gravity == contentsGravity_) return;
  contentsGravity_ = gravity;
  changed();
}

void Layer::setDelegate(LayerDelegate* delegate) {
  delegate_ = delegate;
  changed();
}

// Animations ------------------------------------------------------------------------------------

void Layer::removeAnimationAt(std::size_t index) {
  // The animation is moved out before the erase so its completion outlives the entry. The
  // completion is posted with false after changed() and is never run inside this call.
  Animation removed = std::move(animations_[index].second);
  animations_.erase(animations_.begin() + static_cast<std::ptrdiff_t>(index));
  // When the last animation is gone, the layer leaves the registry of animated layers.
  if (animations_.empty()) detail::unregisterAnimatedLayer(this);
  changed();
  if (removed.completion) platform::postToMain([c = std::move(removed.completion)] { c(false); });
}

void Layer::addAnimation(const std::string& key, Animation animation) {
  // The begin time is fixed when the animation is added. A non-finite delay counts as 0, and a
  // non-finite duration becomes 0 on the next line.
  animation.beginTime = animationClock().now() + (std::isfinite(animation.delay) ? animation.delay : 0);
  if (!std::isfinite(animation.duration)) animation.duration = 0;
  // The new animation joins any open group before an older animation under the same key is
  // removed.
  detail::attachToOpenGroup(animation);
  // An older animation under this key is cancelled and its completion is told false. The new one
  // goes to the end, where it wins among animations of the same property.
  for (std::size_t i = 0; i < animations_.size(); ++i) {
    if (animations_[i].first == key) {
      removeAnimationAt(i);
      break;
    }
  }
  animations_.emplace_back(key, std::move(animation));
  detail::registerAnimatedLayer(this);
  changed();
}

void Layer::removeAnimation(const std::string& key) {
  for (std::size_t i = 0; i < animations_.size(); ++i) {
    if (animations_[i].first == key) {
      removeAnimationAt(i);
      return;
    }
  }
}

void Layer::removeAllAnimations() {
  while (!animations_.empty()) removeAnimationAt(animations_.size() - 1);
}

const Animation* Layer::animation(const std::string& key) const {
  for (const auto& [k, animation] : animations_)
    if (k == key) return &animation;
  return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
  std::vector<std::string> keys;
  for (const auto& [k, animation] : animations_) keys.push_back(k);
  return keys;
}

bool Layer::hasRunningAnimation(double now) const {
  for (const auto& [k, animation] : animations_)
    if (!animation.hasEnded(now)) return true;
  return false;
}

// Unlike hasRunningAnimation, this is also true for ended animations that still wait to be removed
// or to report completion, because retiring them still changes what is shown.
bool Layer::presentationMayChange(double now) const {
  for (const auto& [k, animation] : animations_)
    if (!animation.hasEnded(now) || animation.removedOnCompletion || animation.completion) return true;
  return false;
}

// Completions of animations ended at now are queued into the caller's list with true, not run
// here. Ended removedOnCompletion entries are erased. changed() is called if any animation is
// still running or its ending changes what is shown. An ended animation kept with no completion
// stays, and on its own it does not count as a change.
void Layer::endFinishedAnimations(double now, std::vector<std::function<void()>>& completions) {
  bool anyActive = false;
  for (std::size_t i = 0; i < animations_.size();) {
    Animation& animation = animations_[i].second;
    if (!animation.hasEnded(now)) {
      anyActive = true;
      ++i;
      continue;
    }
    if (animation.completion) {
      completions.push_back([c = std::move(animation.completion)] { c(true); });
      animation.completion = nullptr;
      anyActive = true;  // its end value shows for the first time
    }
    if (animation.removedOnCompletion) {
      animations_.erase(animations_.begin() + static_cast<std::ptrdiff_t>(i));
      anyActive = true;
      continue;
    }
    ++i;
  }
  if (animations_.empty()) detail::unregisterAnimatedLayer(this);
  if (anyActive) changed();
}

namespace {
template <class T>
bool animatedValue(const std::vector<std::pair<std::string, Animation>>& animations, AnimatedProperty property,
                   T& value) {
  if (animations.empty()) return false;  // no clock reading for a still layer
  const double now = animationClock().now();
  bool any = false;
  for (const auto& [key, animation] : animations) {
    if (animation.property != property) continue;
    double progress = 0;
    // Animations that have not started yet give no progress and are skipped.
    if (!animation.progressAt(now, progress)) continue;
    // An ended animation holds its end value only if it fills forwards.
    if (animation.hasEnded(now) && !animation.fillForwards) continue;
    const T* from = std::get_if<T>(&animation.from);
    const T* to = std::get_if<T>(&animation.to);
    // A from or to value of a different type is skipped rather than converted.
    if (!from || !to) continue;
    value = interpolate(*from, *to, progress);
    any = true;  // later animations of the same property win
  }
  return any;
}
}  // namespace

double Layer::presentationOpacity() const {
  double value = opacity_;
  animatedValue(animations_, AnimatedProperty::Opacity, value);
  // Clamped again, so a blended value outside the range 0 to 1 is never returned.
  return std::clamp(value, 0.0, 1.0);
}

AffineTransform Layer::presentationTransform() const {
  AffineTransform value = transform_;
  animatedValue(animations_, AnimatedProperty::Transform, value);
  double tx = value.tx;
  // Translation animations overwrite tx and ty after any transform animation, so they win over the
  // transform's own translation.
  if (animatedValue(animations_, AnimatedProperty::TranslationX, tx)) value.tx = tx;
  double ty = value.ty;
  if (animatedValue(animations_, AnimatedProperty::TranslationY, ty)) value.ty = ty;
  return value;
}

Rect Layer::presentationFrame() const {
  Rect value = frame_;
  animatedValue(animations_, AnimatedProperty::Frame, value);
  return value;
}

// Drawing ---------------------------------------------------------------------------------------

void addRoundedRectPath(cairo_t* cr, const Rect& r, double radius, unsigned corners) {
  if (r.isEmpty()) return;
  double rad = std::isfinite(radius) ? std::max(radius, 0.0) : 0.0;
  rad = std::min(rad, std::min(r.width, r.height) / 2);
  if (rad <= 0 || (corners & kAllCorners) == 0) {
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    return;
  }
  constexpr double pi = std::numbers::pi;
  auto corner = [&](unsigned bit) { return (corners & bit) ? rad : 0.0; };
  const double tl = corner(kCornerTopLeft), tr = corner(kCornerTopRight);
  const double br = corner(kCornerBottomRight), bl = corner(kCornerBottomLeft);
  // The path runs clockwise, starting just right of the top-left corner. Each corner is either an
  // arc of its radius or a line to the square corner.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, r.minX() + tl, r.minY());
  if (tr > 0) cairo_arc(cr, r.maxX() - tr, r.minY() + tr, tr, -pi / 2, 0); else cairo_line_to(cr, r.maxX(), r.minY());
  if (br > 0) cairo_arc(cr, r.maxX() - br, r.maxY() - br, br, 0, pi / 2); else cairo_line_to(cr, r.maxX(), r.maxY());
  if (bl > 0) cairo_arc(cr, r.minX() + bl, r.maxY() - bl, bl, pi / 2, pi); else cairo_line_to(cr, r.minX(), r.maxY());
  if (tl > 0) cairo_arc(cr, r.minX() + tl, r.minY() + tl, tl, pi, 3 * pi / 2); else cairo_line_to(cr, r.minX(), r.minY());
  cairo_close_path(cr);
}

double Layer::clampedCornerRadius() const {
  const Rect f = presentationFrame();
  // The same clamp addRoundedRectPath applies, done here so that drawBorder can derive the inner
  // radius from it.
  return std::min(cornerRadius_, std::max(0.0, std::min(f.width, f.height) / 2));
}

void Layer::addOutlinePath(cairo_t* cr) const {
  const Rect f = presentationFrame();
  // The path is in local coordinates with its origin at 0, 0, and addRoundedRectPath applies the
  // radius clamp.
  addRoundedRectPath(cr, Rect(0, 0, f.width, f.height), cornerRadius_, maskedCorners_);
}

// Places an image of the given natural size inside b. Resize stretches it to b, ResizeAspect fits
// it, ResizeAspectFill covers b and ResizeAspectDown fits without enlarging, each centred. For
// example, 200×100 in 100×100 fits as 100×50 at y 25 and covers as 200×100 at x -50. Every other
// gravity keeps the natural size, centred unless an edge gravity pins it.
Rect contentsRect(ContentsGravity gravity, Size image, const Rect& b) {
  if (image.isEmpty()) return {};
  switch (gravity) {
    case ContentsGravity::Resize: return b;
    case ContentsGravity::ResizeAspect:
    case ContentsGravity::ResizeAspectFill:
    case ContentsGravity::ResizeAspectDown: {
      const double sx = b.width / image.width, sy = b.height / image.height;
      double s = gravity == ContentsGravity::ResizeAspectFill ? std::max(sx, sy) : std::min(sx, sy);
      // Never enlarges: a 50×25 image in 100×100 stays at scale 1.
      if (gravity == ContentsGravity::ResizeAspectDown) s = std::min(s, 1.0);
      const double w = image.width * s, h = image.height * s;
      return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    }
    default: break;
  }
  double x = b.midX() - image.width / 2, y = b.midY() - image.height / 2;
  switch (gravity) {
    case ContentsGravity::Top: case ContentsGravity::TopLeft: case ContentsGravity::TopRight: y = b.minY(); break;
    case ContentsGravity::Bottom: case ContentsGravity::BottomLeft: case ContentsGravity::BottomRight:
      y = b.maxY() - image.height;
      break;
    default: break;
  }
  switch (gravity) {
    case ContentsGravity::Left: case ContentsGravity::TopLeft: case ContentsGravity::BottomLeft: x = b.minX(); break;
    case ContentsGravity::Right: case ContentsGravity::TopRight: case ContentsGravity::BottomRight:
      x = b.maxX() - image.width;
      break;
    default: break;
  }
  return {x, y, image.width, image.height};
}

void drawContentsImage(cairo_t* cr, const Image& image, Size imageSize, ContentsGravity gravity, Size bounds) {
  if (image.isNull() || !(imageSize.width > 0) || !(imageSize.height > 0)) return;
  const Rect target = contentsRect(gravity, imageSize, Rect(0, 0, bounds.width, bounds.height));
  if (target.isEmpty() || !std::isfinite(target.width) || !std::isfinite(target.height)) return;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, bounds.width, bounds.height);
  // Clips to the bounds, because a fill gravity or a natural-size image can extend past them.
  cairo_clip(cr);
  cairo_translate(cr, target.x, target.y);
  // The scale maps the surface's pixel size onto the target, so imageSize decides where the image
  // goes while the pixel count decides the scale.
  cairo_scale(cr, target.width / image.width(), target.height / image.height());
  cairo_set_source_surface(cr, image.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  // Pad stops filtering from blending the image's edges with transparency.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, image.width(), image.height());
  cairo_fill(cr);
  cairo_restore(cr);
}

// Draws the contents image at the presentation frame's size. GradientLayer calls this before
// painting its gradient.
void Layer::drawContent(cairo_t* cr) {
  if (contents_.isNull()) return;
  const Rect f = presentationFrame();
  drawContentsImage(cr, contents_, {double(contents_.width()), double(contents_.height())}, contentsGravity_,
                    {f.width, f.height});
}

void Layer::drawSelf(cairo_t* cr, bool squareOutline) {
  // A clear background is skipped rather than filled.
  if (backgroundColor_ && !backgroundColor_->isClear()) {
    const Color& c = *backgroundColor_;
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_new_path(cr);
    // With squareOutline set, the full frame rect is filled instead of the rounded outline.
    if (squareOutline) {
      const Rect f = presentationFrame();
      cairo_rectangle(cr, 0, 0, f.width, f.height);
    } else {
      addOutlinePath(cr);
    }
    cairo_fill(cr);
  }
  drawContent(cr);
  if (delegate_) {
    // The delegate starts on an empty path, and save/restore keeps its state changes out of later
    // drawing.
    cairo_save(cr);
    cairo_new_path(cr);
    delegate_->drawLayer(*this, cr);
    cairo_restore(cr);
  }
}

void Layer::drawBorder(cairo_t* cr, bool squareOutline) {
  if (!(borderWidth_ > 0) || borderColor_.isClear()) return;
  const Rect f = presentationFrame();
  const Rect outer(0, 0, f.width, f.height);
  if (outer.isEmpty()) return;
  const double radius = clampedCornerRadius();
  cairo_save(cr);
  cairo_new_path(cr);
  // Even-odd filling makes the inner path cut a hole, so only the ring between the outer and inner
  // paths is filled.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  addRoundedRectPath(cr, outer, squareOutline ? 0.0 : radius, maskedCorners_);
  const Rect inner = outer.insetBy(borderWidth_, borderWidth_);
  // The inner radius shrinks by the border width so both curves share a centre: radius 10 with
  // width 3 gives 7. If the border is wider than half the frame, there is no inner rect and the
  // whole outline is filled.
  if (!inner.isEmpty()) addRoundedRectPath(cr, inner, std::max(radius - borderWidth_, 0.0), maskedCorners_);
  cairo_set_source_rgba(cr, borderColor_.red, borderColor_.green, borderColor_.blue, borderColor_.alpha);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace platform::view
