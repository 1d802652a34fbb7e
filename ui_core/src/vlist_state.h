// The state of each virtual list and the steps its operations share.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui_core.h"

namespace cuicore {

struct VListItem {
  std::string key;
  float estimate;
};

struct VListState {
  int32_t screenId = 0;
  std::vector<VListItem> items;
  // The last position written for each key.
  std::unordered_map<std::string, int32_t> keyIndex;
  // Kept across unmounts and key-list replacements; dropped only when the key is removed.
  std::unordered_map<std::string, float> measured;
  // Prefix sums of item heights: n + 1 entries, the last the content height.
  std::vector<float> offsets;
  size_t validCount = 0;
  std::map<std::string, CUINodeRef> mountedRoots;
  float scroll = 0;
  float viewportWidth = 0;
  float viewportHeight = 0;
  float overscan = -1;  // below 0: one viewport
  bool inverted = false;
  float startThreshold = 0;
  float endThreshold = 0;
  bool stickToEnd = true;
  bool endLatch = false;
  bool startLatch = false;
  bool inSync = false;
  bool resyncRequested = false;
  bool firstLayoutPending = true;
  // Set when the list is freed; operations holding the state stop after their callbacks.
  // Freed while a sync or a layout of its items runs, the list keeps its item roots until
  // that has ended: the host may still be building them, or Yoga laying one out.
  bool released = false;
  int busy = 0;
  // While the sync callback runs: the keys it mounts and their places, so that measuring them
  // needs no look-up in the key index.
  const std::vector<std::string>* mountingKeys = nullptr;
  const std::vector<size_t>* mountingPlaces = nullptr;
};

// Shared so that an operation keeps its state alive while host callbacks run.
using VListHandle = std::shared_ptr<VListState>;

extern CUIVListSyncHandler g_vlSync;
extern CUIVListAdjustHandler g_vlAdjust;
extern CUIVListEdgeHandler g_vlEdge;

VListHandle findVList(CUINodeRef list);

// Whether no key is listed twice. The key index holds only keys of items, so when it has as
// many entries as there are items every key is unique and its entry is its own position.
inline bool keysAreUnique(const VListState& st) { return st.keyIndex.size() == st.items.size(); }

// The key's place as the key index holds it; -1 when the key has none.
int64_t indexedPosition(const VListState& st, const std::string& key);

// Height of item i: its measured height when known, else its estimate.
float itemHeight(const VListState& st, size_t i);
void ensureOffsets(VListState& st);
void invalidateFrom(VListState& st, size_t position);
float contentHeight(VListState& st);
float maxScroll(VListState& st);
// max(min(value, max scroll), 0); NaN gives 0.
float clampScroll(VListState& st, float value);
// Items first..last inclusive; empty when first > last.
void windowOf(VListState& st, size_t& first, size_t& last, bool& empty);

// Stores the offset and tells the host.
void setScroll(const VListHandle& st, CUINodeRef list, float value);
void vlSync(const VListHandle& st, CUINodeRef list);
void edgeCheck(const VListHandle& st, CUINodeRef list);
// Stores a new measured height of item i, keeping the visible content in place.
void applyMeasuredHeight(const VListHandle& st, CUINodeRef list, size_t i, float height);

// Frees the item roots of a released list.
void freeItemRoots(VListState& st);

// Held while host code may run with item roots in hand: a list released meanwhile frees
// its item roots when the outermost scope ends.
class BusyScope {
 public:
  explicit BusyScope(VListState& st) : st_(st) { ++st_.busy; }
  ~BusyScope() {
    if (--st_.busy == 0 && st_.released) freeItemRoots(st_);
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  VListState& st_;
};

// Negative, NaN and infinite heights count as 0.
float saneHeight(float height);

}  // namespace cuicore
