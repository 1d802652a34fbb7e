// The state of each virtual list and the steps its operations share.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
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
  // The key's measured height, NaN while it has none; on the item itself, so that summing the
  // heights of a long list looks nothing up.
  float measured = std::numeric_limits<float>::quiet_NaN();
};

// A mounted key's item root and the key's place when it was mounted or last synced; the place
// is -1 when it is not known, or when the key stood outside the synced window.
struct MountedRoot {
  CUINodeRef root = nullptr;
  int64_t place = -1;
};

// The window the last sync asked the host for, and how the mounted keys have stood against it
// since. While nothing is mounted outside it and nothing in it is missing, the mounted keys are
// exactly its keys, and the next sync looks only at the rows that enter and leave. Not known
// after a change of the keys, and never while a key is listed twice.
struct SyncedWindow {
  bool known = false;
  bool empty = true;
  size_t first = 0;
  size_t last = 0;
  size_t outside = 0;  // mounted keys that are not in the window
  size_t missing = 0;  // keys in the window that are not mounted
  bool holds(int64_t place) const {
    return !empty && place >= 0 && static_cast<size_t>(place) >= first && static_cast<size_t>(place) <= last;
  }
  bool exact() const { return known && outside == 0 && missing == 0; }
};

struct VListState {
  int32_t screenId = 0;
  std::vector<VListItem> items;
  // The last position written for each key.
  std::unordered_map<std::string, int32_t> keyIndex;
  // Measured heights are kept across unmounts and key-list replacements and dropped only when
  // the key is removed. A listed key's height is on its items; here are the heights the keys had
  // when a replacement unlisted them, for when they come back.
  std::unordered_map<std::string, float> retiredHeights;
  // Prefix sums of item heights: n + 1 entries, the last the content height.
  std::vector<float> offsets;
  size_t validCount = 0;
  // Raised with every change of offsets, content height or viewport (vlistLayoutVersion).
  uint32_t layoutVersion = 1;
  // In key order, the order in which keys leaving the window are reported.
  std::map<std::string, MountedRoot> mountedRoots;
  SyncedWindow synced;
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
inline float itemHeight(const VListState& st, size_t i) {
  const VListItem& item = st.items[i];
  return std::isnan(item.measured) ? item.estimate : item.measured;
}
// The measured height of a key, listed or not; NaN when it has none.
float measuredHeightOf(const VListState& st, const std::string& key);
// Stores the measured height of item i's key, on every item of that key.
void setMeasuredHeight(VListState& st, size_t i, float height);
void ensureOffsets(VListState& st);
// Offsets, the content height or the viewport changed: the host places its items again.
void layoutChanged(VListState& st);
// Offsets from the position on are to be recomputed.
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

// Every change of the mounted keys goes through these two, which keep the synced window's counts.
void addMounted(VListState& st, const std::string& key, CUINodeRef root);
void eraseMounted(VListState& st, std::map<std::string, MountedRoot>::iterator at);
// The keys changed: the next sync compares the whole window with the mounted keys.
inline void forgetSyncedWindow(VListState& st) { st.synced.known = false; }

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
