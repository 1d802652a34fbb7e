#pragma once
// A scroll view: a clip view whose bounds origin is the scroll offset, showing a document view
// that the owner sizes. Offsets stay inside the document. Wheel events over any descendant move
// the innermost scroll view at once (no momentum); overlay scrollers inside the right and bottom
// edges show while scrolling and fade half a second after, and their knobs can be dragged.
// Every offset change is reported; the end of a live scroll (150 ms after the last wheel event,
// or a knob's release) is reported too, never for scrolls made by code. Main thread only.

#include "platform/view/view.h"

#include <functional>
#include <memory>

namespace platform::view {

class ScrollerOverlay;

class ScrollView : public View {
 public:
  static constexpr double kScrollerThickness = 10;   // points, at most
  static constexpr double kMinimumKnobLength = 20;
  static constexpr double kLiveScrollEndSeconds = 0.15;
  static constexpr double kScrollerShowSeconds = 0.5;
  static constexpr double kScrollerFadeSeconds = 0.3;

  ScrollView();
  ~ScrollView() override;

  View& clipView() const { return *clip_; }
  View& documentView() const { return *document_; }
  const std::shared_ptr<View>& documentViewPtr() const { return document_; }

  // The offset: the clip view's bounds origin.
  Point offset() const { return clip_->bounds().origin(); }
  // The largest offset the document allows on each axis (0 where it fits).
  Point maximumOffset() const;
  // Moves the clip view to `point` (clamped to the document) and reflects it in the scrollers;
  // reports the change when the offset moved. Code scrolls show no scrollers.
  void scrollTo(Point point);

  void setHasVerticalScroller(bool has);
  void setHasHorizontalScroller(bool has);
  bool hasVerticalScroller() const { return vertical_; }
  bool hasHorizontalScroller() const { return horizontal_; }
  // Whether the scrollers are on screen now (shown or still fading).
  bool scrollersVisible() const;

  // Called after every change of the offset, whoever made it.
  void setOffsetHandler(std::function<void(Point offset)> handler) { onOffset_ = std::move(handler); }
  // Called when a live scroll by the user ends.
  void setLiveScrollEndHandler(std::function<void()> handler) { onLiveScrollEnd_ = std::move(handler); }

  View* hitTest(Point point) override;
  void wheel(const Event& event) override;
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void mouseUp(const Event& event) override;

  // Knob rectangles in the scroll view's own space; empty when that scroller is not shown.
  Rect verticalKnob() const;
  Rect horizontalKnob() const;

 protected:
  void didResize(Size oldSize) override;

 private:
  friend class ScrollerOverlay;
  void keepInsideDocument();
  void moveTo(Point point);  // clamps, moves, reports
  void flashScrollers();
  void scheduleLiveScrollEnd();
  void endLiveScroll();
  void cancelTimer(unsigned& source);
  bool scrollsVertically() const;
  bool scrollsHorizontally() const;

  std::shared_ptr<View> clip_;
  std::shared_ptr<View> document_;
  std::shared_ptr<ScrollerOverlay> overlay_;
  bool vertical_ = true;
  bool horizontal_ = false;
  std::function<void(Point)> onOffset_;
  std::function<void()> onLiveScrollEnd_;
  unsigned liveEndSource_ = 0;
  unsigned fadeSource_ = 0;
  // Knob drag: which axis (0 none, 1 vertical, 2 horizontal), where it began.
  int dragAxis_ = 0;
  Point dragStart_;
  Point dragStartOffset_;
};

}  // namespace platform::view
