#pragma once
// The retained view: a rectangle in its superview with ordered subviews and a layer. Frames are
// in the superview's space with a top-left origin; a view's bounds origin shifts its content
// (scrolling). Views are shared: a superview keeps its subviews alive.

#include "platform/view/events.h"
#include "platform/view/geometry.h"
#include "platform/view/layer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace platform::view {

class ViewHost;

// How a view follows its superview's size changes (bits, as AppKit numbers them; y counts
// from the top, so the "min y margin" is the top margin).
enum AutoresizingMask : unsigned {
  kAutoresizeNone = 0,
  kAutoresizeFlexibleLeftMargin = 1,
  kAutoresizeFlexibleWidth = 2,
  kAutoresizeFlexibleRightMargin = 4,
  kAutoresizeFlexibleTopMargin = 8,
  kAutoresizeFlexibleHeight = 16,
  kAutoresizeFlexibleBottomMargin = 32,
};

class View : public std::enable_shared_from_this<View>, private LayerDelegate {
 public:
  View();
  explicit View(const Rect& frame);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  template <class T = View, class... Args>
  static std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
  }

  // Geometry.
  Rect frame() const { return frame_; }
  void setFrame(const Rect& frame);
  Rect bounds() const { return {boundsOrigin_, frame_.size()}; }
  void setBoundsOrigin(Point origin);

  // Tree.
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  void addSubview(std::shared_ptr<View> view);                   // on top
  void insertSubview(std::shared_ptr<View> view, std::size_t index);  // below the one at index
  void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
  void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
  void removeFromSuperview();
  void bringSubviewToFront(const View* subview);  // raise
  bool isDescendantOf(const View* ancestor) const;  // itself included
  ViewHost* host() const;                           // the window (or headless host) showing it

  // Flags.
  bool isHidden() const { return layer_->isHidden(); }
  void setHidden(bool hidden);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }

  // The view's layer. Subview layers are sublayers of it, kept in subview order.
  Layer& layer() const { return *layer_; }
  const std::shared_ptr<Layer>& layerPtr() const { return layer_; }
  void setNeedsDisplay() { layer_->setNeedsDisplay(); }

  // Coordinates.
  Point convertToWindow(Point local) const;
  Point convertFromWindow(Point window) const;
  Point convertPoint(Point point, const View* from) const;  // from another view's space

  // Hit testing: `point` is in the superview's space (for a root, its own frame space). The
  // default answers the deepest visible, interactive view containing the point, topmost first,
  // or null. Subclasses override it to let presses through or to keep them.
  virtual View* hitTest(Point point);
  // Whether a point in the view's own bounds space is inside it.
  virtual bool pointInside(Point local) const;

  // Events. The defaults pass the event on to the superview.
  virtual void mouseDown(const Event& event);
  virtual void mouseDragged(const Event& event);
  virtual void mouseUp(const Event& event);
  virtual void mouseMoved(const Event& event);
  virtual void wheel(const Event& event);
  virtual void keyDown(const Event& event);
  virtual void keyUp(const Event& event);
  virtual void textInput(const Event& event);
  virtual void textEditing(const Event& event);

  // Key focus (see event_dispatcher.h). Views that edit text take it; others never become the
  // key view through a press or Tab.
  virtual bool acceptsKeyFocus() const { return false; }
  virtual void didGainKeyFocus() {}
  virtual void didLoseKeyFocus() {}
  // Whether the key view uses this Tab key-down itself; otherwise Tab moves the focus.
  virtual bool handlesTabKey(const Event& event) const { (void)event; return false; }
  // Whether typed text and input-method compositions should arrive while the view has focus,
  // and the caret's rectangle in window points for the input method's window.
  virtual bool wantsTextInput() const { return false; }
  virtual Rect textInputRect() const { return {}; }

  // Told after the frame's size changed, once subviews were resized; lets code that decorates a
  // view keep size-dependent state right without subclassing it.
  using ResizeObserver = std::function<void(View& view, Size oldSize)>;
  void addResizeObserver(ResizeObserver observer) { resizeObservers_.push_back(std::move(observer)); }

  // Attached state: one object per type, made on first use and kept for the view's life. Lets
  // other code give any view extra abilities without subclassing it.
  template <class T>
  T& attached() {
    if (T* found = findAttached<T>()) return *found;
    auto made = std::make_shared<T>();
    T& ref = *made;
    attachments_.emplace_back(std::type_index(typeid(T)), std::move(made));
    return ref;
  }
  template <class T>
  T* findAttached() const {
    for (const auto& [type, object] : attachments_)
      if (type == std::type_index(typeid(T))) return static_cast<T*>(object.get());
    return nullptr;
  }

 protected:
  // The view's own drawing, beneath its subviews: (0, 0) is the view's top-left corner and the
  // frame's size its extent (the bounds origin shifts subviews only). Nothing by default.
  virtual void draw(cairo_t* cr);
  // Called after the frame's size changed, once subviews were resized.
  virtual void didResize(Size oldSize) { (void)oldSize; }
  // Called after the view joined or left a superview.
  virtual void didMoveToSuperview() {}
  void resizeSubviews(Size oldSize);

 private:
  friend class ViewHost;
  void drawLayer(Layer& layer, cairo_t* cr) override;
  void resizeWithOldSuperviewSize(Size oldSuperSize);
  void detach(std::shared_ptr<View> view);
  void placeLayer(View& view, std::size_t index);
  AffineTransform toSuperviewTransform() const;

  std::shared_ptr<Layer> layer_;
  Rect frame_;
  Point boundsOrigin_;
  View* superview_ = nullptr;
  // Counts every change of superview, so that code that called out can tell whether the view
  // was placed anew meanwhile.
  std::uint64_t placements_ = 0;
  ViewHost* host_ = nullptr;  // set on root views only
  std::vector<std::shared_ptr<View>> subviews_;
  bool userInteractionEnabled_ = true;
  unsigned autoresizingMask_ = kAutoresizeNone;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> attachments_;
  std::vector<ResizeObserver> resizeObservers_;
};

// What shows a root view: a window or a headless renderer. Root views know their host.
class ViewHost {
 public:
  virtual Size contentSize() const = 0;

 protected:
  ~ViewHost() = default;
  static void attachRoot(View& root, ViewHost* host) { root.host_ = host; }
};

}  // namespace platform::view
