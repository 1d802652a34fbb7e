#pragma once
// The view of "vlist" nodes: a vertical scrollable whose content is a long list of keyed items,
// of which only those the core's window holds exist as views. The core asks (through the list
// callbacks) for items to go and come; the node object's `_syncWindow(removed, added)` answers
// by mounting each added item with `_creatorUI.vlistMount`. Items sit in wrapper views in the
// document at the offsets the core gives; scroll corrections from the core apply at the next
// refresh without being reported back.

#include "ui/nodes/node_scrollable.h"
#include "ui/screen/bridge_abilities.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class UIScreen;

class NodeVList : public NodeScrollable, public NodeVListHandling, public NodeVListControl {
 public:
  struct Item {
    CUINodeRef rootPtr = nullptr;
    std::uint64_t handle = 0;  // the item's own node
    std::shared_ptr<platform::view::View> wrapper;
    std::shared_ptr<platform::view::View> contentView;
    ProtectedValue subtreeJS;
    bool placed = false;
  };

  NodeVList(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
            CreatorUIStore* store);
  ~NodeVList() override;

  const std::map<std::string, Item>& items() const { return items_; }

  // Registers the list in the core with the node object's settings and first keys.
  void didBuild(UIScreen& screen) override;
  // Unmounts every item and frees the core's list.
  void nodeWillBeForgotten() override;
  void applyFrame() override;
  void updateContentSize() override;

  // NodeVListHandling.
  void sync(const char** unmountKeys, std::int32_t unmountCount, const char** mountKeys,
            std::int32_t mountCount) override;
  void adjust(float offset) override;
  void edge(bool atEnd) override;

  // NodeVListControl.
  void refresh() override;
  std::shared_ptr<UIScreen> ownerScreen() const override { return ownerScreen_.lock(); }
  void mount(JSContextRef context, const std::string& key, JSValueRef node) override;
  void scrollToY(double y) override;

 protected:
  void didScroll(double offset) override;

 private:
  void unmount(const std::string& key);
  void buildItem(UIScreen& screen, JSContextRef context, const std::string& key, JSObjectRef object, CUINodeRef root);
  bool live() const { return registered_ && show(); }

  std::map<std::string, Item> items_;
  std::weak_ptr<UIScreen> ownerScreen_;
  std::optional<double> pendingScrollY_;
  // The core's layout version and the width the items were last placed for.
  std::uint32_t placedVersion_ = 0;
  double placedWidth_ = -1;
  bool isAdjusting_ = false;
  bool syncing_ = false;     // inside `_syncWindow`: the sync places the items when it returns
  bool registered_ = false;  // the core holds the list's state
  // Items being mounted: script code run by a build may remove the list, whose core state (the
  // item roots among it) then stays until the outermost mount has let go of its subtree.
  int mounting_ = 0;
  bool freePending_ = false;
};

void registerVListNodeClass();

}  // namespace vantrel
