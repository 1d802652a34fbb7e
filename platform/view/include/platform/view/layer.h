#pragma once
// A retained drawing node. Every view has one; a layer can also carry sublayers of its own
// (gradients, border strips). Geometry: `frame` places the layer in its superlayer's space
// (shifted by the superlayer's bounds origin); the transform turns the layer about its centre.
// Drawing order inside a layer: background, contents image, delegate drawing, sublayers by
// z position (stable), then the border on top.

#include "platform/view/animation.h"
#include "platform/view/color.h"
#include "platform/view/geometry.h"
#include "platform/view/image.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform::view {

// Corner bits of the corner mask, in the top-left-origin space.
enum CornerMask : unsigned {
  kCornerTopLeft = 1,
  kCornerTopRight = 2,
  kCornerBottomLeft = 4,
  kCornerBottomRight = 8,
  kAllCorners = 15,
};

// Resize stretches the axes independently; ResizeAspect fits keeping the aspect (up or down);
// ResizeAspectFill fills keeping the aspect (cropping); ResizeAspectDown fits keeping the aspect
// but never enlarges. All but the edge gravities centre the contents.
enum class ContentsGravity {
  Center, Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight,
  Resize, ResizeAspect, ResizeAspectFill, ResizeAspectDown,
};

class Layer;

// Draws a layer's own content (the view behind it). Called by the compositor with the layer's
// local space set up: origin at the top left of its bounds, in points. Drawing stays inside the
// bounds: the compositor repaints and skips layers by where their bounds lie.
class LayerDelegate {
 public:
  virtual void drawLayer(Layer& layer, cairo_t* cr) = 0;

 protected:
  virtual ~LayerDelegate() = default;
};

class Layer : public std::enable_shared_from_this<Layer> {
 public:
  Layer();
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  static std::shared_ptr<Layer> make() { return std::make_shared<Layer>(); }

  // Tree. Sublayers are kept in insertion order; drawing sorts them by z position (stable).
  Layer* superlayer() const { return superlayer_; }
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(std::shared_ptr<Layer> layer);
  void insertSublayer(std::shared_ptr<Layer> layer, std::size_t index);  // clamped to the end
  void insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling);
  void insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling);
  void removeFromSuperlayer();

  // Geometry (model values).
  Rect frame() const { return frame_; }
  void setFrame(const Rect& frame);
  Point boundsOrigin() const { return boundsOrigin_; }
  void setBoundsOrigin(Point origin);
  Rect bounds() const { return {boundsOrigin_, frame_.size()}; }
  AffineTransform transform() const { return transform_; }
  void setTransform(const AffineTransform& transform);
  double zPosition() const { return zPosition_; }
  void setZPosition(double z);

  // Appearance.
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);  // clamped to 0..1; NaN counts as 1
  std::optional<Color> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);  // negative or NaN → 0
  Color borderColor() const { return borderColor_; }
  void setBorderColor(Color color);
  // Corner radius of the corners in `maskedCorners`. Drawing clamps it to half the shorter side.
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);  // negative or NaN → 0
  unsigned maskedCorners() const { return maskedCorners_; }
  void setMaskedCorners(unsigned mask);  // bits of CornerMask
  // Clips contents and sublayers to the (rounded) bounds.
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks);
  const Image& contents() const { return contents_; }
  // Pixels changed in place (a video or scene frame) need setNeedsDisplay() to be shown.
  void setContents(Image image);
  ContentsGravity contentsGravity() const { return contentsGravity_; }
  void setContentsGravity(ContentsGravity gravity);

  void setDelegate(LayerDelegate* delegate);
  LayerDelegate* delegate() const { return delegate_; }
  // Asks for the layer to be drawn again at the next composition.
  void setNeedsDisplay();

  // Explicit animations under a key; a new one replaces the old (whose completion gets false).
  void addAnimation(const std::string& key, Animation animation);
  void removeAnimation(const std::string& key);
  void removeAllAnimations();
  const Animation* animation(const std::string& key) const;
  std::vector<std::string> animationKeys() const;

  // What is shown now: the model values with the running animations applied.
  double presentationOpacity() const;
  AffineTransform presentationTransform() const;
  Rect presentationFrame() const;

  // Drawing of this layer alone (no sublayers), in its local space. Subclasses that draw
  // something else (gradients) override drawContent. With `squareOutline` the background and
  // the border's outer edge are drawn square: the caller rounds the whole result once.
  void drawSelf(cairo_t* cr, bool squareOutline = false);
  void drawBorder(cairo_t* cr, bool squareOutline = false);
  // Adds the layer's outline (its rounded bounds, radius clamped) as a path.
  void addOutlinePath(cairo_t* cr) const;
  double clampedCornerRadius() const;

  // Change tracking for the compositor.
  std::uint64_t version() const { return version_; }
  bool hasAnimations() const { return !animations_.empty(); }
  struct DrawRecord {
    Rect box;          // bounding box of the layer as last drawn, in target points
    Rect subtreeBox;   // the same, with every drawn descendant
    std::uint64_t version = 0;
    bool drawn = false;
    // A box around all the subtree may draw, in the layer's own space (its bounds' size at the
    // origin), while `extentKnown`: a change of the layer or of a descendant, and a sublayer
    // going, forget it (and the extents of the ancestors that include it).
    Rect extent;
    bool extentKnown = false;
  };
  DrawRecord& drawRecord() { return drawRecord_; }
  // Damage the compositor must repaint next time (areas of removed sublayers), then cleared.
  std::vector<Rect>& pendingDamage() { return pendingDamage_; }
  Layer* rootLayer();

  // Called by the animation driver: marks animated layers for drawing, drops ended animations
  // and collects the completions to call.
  void endFinishedAnimations(double now, std::vector<std::function<void()>>& completions);
  bool hasRunningAnimation(double now) const;
  // Whether what is shown may differ from the last composition without a change being marked:
  // an animation runs, or one ended and still waits for the driver to remove it.
  bool presentationMayChange(double now) const;

 protected:
  virtual void drawContent(cairo_t* cr);
  void changed();
  void removeAnimationAt(std::size_t index);

 private:
  void detachChild(Layer* child);
  void forgetExtents();
  void animateImplicitly(AnimatedProperty property, AnimationValue from, AnimationValue to, const char* key);

  Layer* superlayer_ = nullptr;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  Rect frame_;
  Point boundsOrigin_;
  AffineTransform transform_;
  double zPosition_ = 0;
  bool hidden_ = false;
  double opacity_ = 1;
  std::optional<Color> backgroundColor_;
  double borderWidth_ = 0;
  Color borderColor_ = Color::black();
  double cornerRadius_ = 0;
  unsigned maskedCorners_ = kAllCorners;
  bool masksToBounds_ = false;
  Image contents_;
  ContentsGravity contentsGravity_ = ContentsGravity::Resize;
  LayerDelegate* delegate_ = nullptr;
  std::vector<std::pair<std::string, Animation>> animations_;  // in order of addition
  std::uint64_t version_ = 1;
  DrawRecord drawRecord_;
  std::vector<Rect> pendingDamage_;
};

// Where contents of `imageSize` are drawn in `bounds` for a gravity.
Rect contentsRect(ContentsGravity gravity, Size imageSize, const Rect& bounds);

// Draws `image`, standing for `imageSize`, into (0, 0, bounds) as `gravity` places it, clipped to
// the bounds. Nothing for a null image, a size not above 0 or a placement that is not finite.
void drawContentsImage(cairo_t* cr, const Image& image, Size imageSize, ContentsGravity gravity, Size bounds);

// Adds a rounded rectangle path; only the corners in `corners` are rounded. The radius is
// clamped to half the shorter side so that the outline never breaks.
void addRoundedRectPath(cairo_t* cr, const Rect& rect, double radius, unsigned corners);

}  // namespace platform::view
