#pragma once
// The view of "scrollable" nodes and the base of virtual lists: a scroll view whose document view
// holds the node's children, sized to the extent of the visible children along the node's axis.
// Every offset change calls the node object's "sl" listeners with the offset along the axis (the
// vertical one for both axes); the end of a user's scroll calls its "srl" listeners.

#include "ui/nodes/node.h"
#include "ui/nodes/node_kinds.h"
#include "ui/touch/self_test_abilities.h"

#include "engine/protected_value.h"
#include "platform/view/scroll_view.h"

#include <memory>
#include <span>

namespace vantrel {

class CreatorUIStore;

class NodeScrollable : public Node, public NodeScrollStyling, public NodeDebugScroll {
 public:
  enum class Axis { Vertical, Horizontal, Both };

  NodeScrollable(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
                 CreatorUIStore* store);
  ~NodeScrollable() override;

  platform::view::ScrollView& scrollView() const { return *scrollView_; }
  platform::view::View& documentView() const { return scrollView_->documentView(); }
  Axis axis() const { return axis_; }
  bool showScrollbar() const { return showScrollbar_; }

  // Children live in the document view.
  platform::view::View& childHolder() override { return documentView(); }
  void applyFrame() override;

  // NodeScrollStyling: 2 horizontal, 3 both, anything else vertical.
  void setScrollAxis(int axis) override;
  int scrollAxis() const override;
  void setShowScrollbar(bool show) override;

  // NodeDebugScroll: sizes the content now, scrolls to y (x on the horizontal axis), answers the
  // resulting offset.
  double debugScroll(double offset) override;

  // One content-size update per turn of the main loop, however many ask.
  void scheduleContentSizeUpdate();
  virtual void updateContentSize();

 protected:
  // After the "sl" listeners, for every offset change.
  virtual void didScroll(double offset) { (void)offset; }
  // Calls the functions of the node object's array `name` with `arguments`; nothing when it is
  // not a non-empty array or the world has gone.
  void dispatchListeners(const char* name, std::span<const JSValueRef> arguments);

  CreatorUIStore* store_;
  ProtectedValue nodeJS_;

 private:
  void offsetChanged(platform::view::Point offset);

  std::shared_ptr<platform::view::ScrollView> scrollView_;
  Axis axis_ = Axis::Vertical;
  bool showScrollbar_ = true;
  bool contentSizeScheduled_ = false;
};

void registerScrollableNodeClass();

}  // namespace vantrel
