// Telling the host: the mounted window, scroll adjustments and edge events.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "vlist_state.h"

namespace cuicore {

CUIVListSyncHandler g_vlSync = nullptr;
CUIVListAdjustHandler g_vlAdjust = nullptr;
CUIVListEdgeHandler g_vlEdge = nullptr;

namespace {

// A sync repeats while the host's mounting asks for another, this many calls at most.
constexpr int kMaxSyncCalls = 4;

std::vector<const char*> pointersTo(const std::vector<std::string>& keys) {
  std::vector<const char*> out;
  out.reserve(keys.size());
  for (const std::string& key : keys) out.push_back(key.c_str());
  return out;
}

}  // namespace

void setScroll(const VListHandle& st, CUINodeRef list, float value) {
  st->scroll = value;
  if (g_vlAdjust) g_vlAdjust(st->screenId, list, value);
}

void addMounted(VListState& st, const std::string& key, CUINodeRef root) {
  const int64_t place = st.synced.known ? indexedPosition(st, key) : -1;
  st.mountedRoots[key] = MountedRoot{root, place};
  if (!st.synced.known) return;
  if (st.synced.holds(place)) --st.synced.missing;
  else ++st.synced.outside;
}

void eraseMounted(VListState& st, std::map<std::string, MountedRoot>::iterator at) {
  if (st.synced.known) {
    if (st.synced.holds(at->second.place)) ++st.synced.missing;
    else --st.synced.outside;
  }
  st.mountedRoots.erase(at);
}

namespace {

struct WindowChange {
  std::vector<std::string> unmount, mount;
  std::vector<size_t> mountPlaces;
};

// Each place of [first, last] that `other` does not hold, in order.
template <typename F>
void eachPlaceOutside(size_t first, size_t last, bool empty, const SyncedWindow& other, F out) {
  if (empty) return;
  for (size_t i = first; i <= last; ++i) {
    if (other.holds(static_cast<int64_t>(i))) {
      // Skip the overlap at once: windows are ranges.
      i = other.last;
      continue;
    }
    out(i);
  }
}

// The mounted keys are exactly the keys of the last window: only the rows entering and leaving
// are looked at.
void diffWindows(VListState& st, size_t first, size_t last, bool empty, WindowChange& change) {
  SyncedWindow now;
  now.empty = empty;
  now.first = first;
  now.last = last;
  eachPlaceOutside(st.synced.first, st.synced.last, st.synced.empty, now,
                   [&](size_t i) { change.unmount.push_back(st.items[i].key); });
  // Reported in key order, as when the whole mounted set is walked.
  std::sort(change.unmount.begin(), change.unmount.end());
  eachPlaceOutside(first, last, empty, st.synced, [&](size_t i) {
    change.mount.push_back(st.items[i].key);
    change.mountPlaces.push_back(i);
  });
}

// Compares the whole window with the mounted keys, and notes where each mounted key stands.
void compareWindow(VListState& st, size_t first, size_t last, bool empty, WindowChange& change) {
  if (keysAreUnique(st)) {
    // Every key's index entry is its own place: the window alone tells which mounted keys
    // stay, without looking into the (long) key index.
    std::vector<const std::string*> staying;
    if (!empty) {
      for (size_t i = first; i <= last; ++i) {
        const std::string& key = st.items[i].key;
        auto mounted = st.mountedRoots.find(key);
        if (mounted != st.mountedRoots.end()) {
          mounted->second.place = static_cast<int64_t>(i);
          staying.push_back(&key);
        } else {
          change.mount.push_back(key);
          change.mountPlaces.push_back(i);
        }
      }
    }
    if (staying.size() != st.mountedRoots.size()) {
      auto kept = staying.begin();
      // Both in key order: the window's mounted keys are a subset of the mounted map.
      std::sort(staying.begin(), staying.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
      for (auto& [key, mounted] : st.mountedRoots) {
        if (kept != staying.end() && **kept == key) {
          ++kept;
        } else {
          mounted.place = -1;
          change.unmount.push_back(key);
        }
      }
    }
    return;
  }
  for (const auto& [key, mounted] : st.mountedRoots) {
    auto at = st.keyIndex.find(key);
    const bool inWindow = !empty && at != st.keyIndex.end() && static_cast<size_t>(at->second) >= first &&
                          static_cast<size_t>(at->second) <= last;
    if (!inWindow) change.unmount.push_back(key);
  }
  if (!empty) {
    for (size_t i = first; i <= last; ++i) {
      const std::string& key = st.items[i].key;
      if (st.mountedRoots.count(key)) continue;
      // A key listed twice is mounted once, for the place the key index holds: the same
      // place the unmount test above looks at, so the key does not flap between the two.
      auto at = st.keyIndex.find(key);
      if (at != st.keyIndex.end() && static_cast<size_t>(at->second) == i) {
        change.mount.push_back(key);
        change.mountPlaces.push_back(i);
      }
    }
  }
}

}  // namespace

void vlSync(const VListHandle& st, CUINodeRef list) {
  if (!g_vlSync || st->released) return;
  if (st->inSync) {
    st->resyncRequested = true;
    return;
  }
  st->inSync = true;
  const BusyScope busy(*st);
  int calls = 0;
  while (true) {
    st->resyncRequested = false;
    size_t first = 0, last = 0;
    bool empty = true;
    windowOf(*st, first, last, empty);
    // Copies: the host changes the mounted set while it handles the call.
    WindowChange change;
    if (st->synced.exact()) {
      diffWindows(*st, first, last, empty, change);
    } else {
      compareWindow(*st, first, last, empty, change);
    }
    // From here the host's mounts and unmounts are counted against the new window.
    st->synced.known = keysAreUnique(*st);
    st->synced.empty = empty;
    st->synced.first = first;
    st->synced.last = last;
    st->synced.outside = change.unmount.size();
    st->synced.missing = change.mount.size();
    if (change.unmount.empty() && change.mount.empty()) break;
    const std::vector<const char*> unmountKeys = pointersTo(change.unmount);
    const std::vector<const char*> mountKeys = pointersTo(change.mount);
    st->mountingKeys = &change.mount;
    st->mountingPlaces = &change.mountPlaces;
    g_vlSync(st->screenId, list, const_cast<const char**>(unmountKeys.data()),
             static_cast<int32_t>(unmountKeys.size()),
             const_cast<const char**>(mountKeys.data()), static_cast<int32_t>(mountKeys.size()));
    st->mountingKeys = nullptr;
    st->mountingPlaces = nullptr;
    ++calls;
    // The host may have freed the list or changed its keys: everything is looked at again.
    if (st->released) break;
    if (!(st->resyncRequested && calls < kMaxSyncCalls)) break;
  }
  st->inSync = false;
}

void edgeCheck(const VListHandle& st, CUINodeRef list) {
  if (!g_vlEdge || st->released) return;
  if (st->endThreshold > 0) {
    const float remaining = contentHeight(*st) - (st->scroll + st->viewportHeight);
    if (remaining <= st->endThreshold) {
      if (!st->endLatch) {
        st->endLatch = true;
        g_vlEdge(st->screenId, list, true);
        if (st->released) return;
      }
    } else {
      st->endLatch = false;
    }
  }
  if (st->startThreshold > 0) {
    if (st->scroll <= st->startThreshold) {
      if (!st->startLatch) {
        st->startLatch = true;
        g_vlEdge(st->screenId, list, false);
      }
    } else {
      st->startLatch = false;
    }
  }
}

void applyMeasuredHeight(const VListHandle& st, CUINodeRef list, size_t i, float height) {
  const float m = saneHeight(height);
  const float old = itemHeight(*st, i);
  setMeasuredHeight(*st, i, m);
  if (std::fabs(m - old) <= 0.5f) return;
  ensureOffsets(*st);
  const float top = st->offsets[i];
  invalidateFrom(*st, i);
  if (top < st->scroll) {
    // The item starts above the viewport: keep the visible content where it is.
    setScroll(st, list, clampScroll(*st, st->scroll + m - old));
  } else if (st->inverted && st->stickToEnd) {
    setScroll(st, list, maxScroll(*st));
  }
  st->resyncRequested = true;
}

}  // namespace cuicore
