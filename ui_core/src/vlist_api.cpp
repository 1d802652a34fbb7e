// The virtual-list entry points: keys, scrolling, layout and item roots.
#include <cmath>
#include <string>
#include <unordered_map>

#include <yoga/Yoga.h>

#include "node_context.h"
#include "vlist_lookup.h"
#include "vlist_state.h"

namespace cuicore {
namespace {

std::unordered_map<CUINodeRef, VListHandle> g_vlists;
// Item root -> its list's state (also once the list is released and its roots wait for the
// end of a sync), so that a root freed by other means is no longer kept as mounted.
std::unordered_map<CUINodeRef, std::weak_ptr<VListState>> g_itemRootOwner;

// A count of items from the host: a negative one, or one without keys, is none.
size_t itemCount(const char** keys, int32_t count) { return keys && count > 0 ? size_t(count) : 0; }

const char* keyAt(const char** keys, size_t i) { return keys[i] ? keys[i] : ""; }

float estimateAt(const float* estimates, size_t i) {
  return estimates ? saneHeight(estimates[i]) : 0.0f;
}

void rewriteIndexFrom(VListState& st, size_t position) {
  for (size_t i = position; i < st.items.size(); ++i) {
    st.keyIndex[st.items[i].key] = static_cast<int32_t>(i);
  }
}

// Lays an item root out at the list's width; its height is the item's measured height.
float layOutItem(CUINodeRef root, float width) {
  YGNodeCalculateLayout(root, width, YGUndefined, YGDirectionLTR);
  return YGNodeLayoutGetHeight(root);
}

void releaseState(CUINodeRef list, const VListHandle& st) {
  st->released = true;
  auto registered = g_vlists.find(list);
  if (registered != g_vlists.end() && registered->second == st) g_vlists.erase(registered);
  // Inside a sync or an item layout the roots may be in use; the busy scope frees them.
  if (st->busy == 0) freeItemRoots(*st);
}

}  // namespace

void freeItemRoots(VListState& st) {
  // Moved out first: freeing a root reports back through vlistNodeFreed.
  std::map<std::string, MountedRoot> roots;
  roots.swap(st.mountedRoots);
  forgetSyncedWindow(st);
  for (const auto& [key, mounted] : roots) g_itemRootOwner.erase(mounted.root);
  for (const auto& [key, mounted] : roots) freeNode(mounted.root);
}

bool vlistContentHeight(CUINodeRef node, float& height) {
  const VListHandle st = findVList(node);
  if (!st) return false;
  height = contentHeight(*st);
  if (st->inverted) height = std::max(height, st->viewportHeight);
  return true;
}

void vlistNodeFreed(CUINodeRef node) {
  if (g_vlists.empty()) return;
  if (VListHandle st = findVList(node)) releaseState(node, st);
  auto owner = g_itemRootOwner.find(node);
  if (owner == g_itemRootOwner.end()) return;
  const VListHandle st = owner->second.lock();
  g_itemRootOwner.erase(owner);
  if (st) {
    for (auto it = st->mountedRoots.begin(); it != st->mountedRoots.end(); ++it) {
      if (it->second.root == node) {
        eraseMounted(*st, it);
        break;
      }
    }
  }
}

VListHandle findVList(CUINodeRef list) {
  auto at = g_vlists.find(list);
  return at == g_vlists.end() ? nullptr : at->second;
}

}  // namespace cuicore

using namespace cuicore;

extern "C" {

void setVListHandlers(CUIVListSyncHandler sync, CUIVListAdjustHandler adjust,
                      CUIVListEdgeHandler edge) {
  g_vlSync = sync;
  g_vlAdjust = adjust;
  g_vlEdge = edge;
}

void vlistInit(CUINodeRef list, bool inverted, float overscan, float startThreshold,
               float endThreshold) {
  const NodeContext* ctx = contextOf(list);
  if (!ctx) return;
  // A second init starts over: the earlier state and its item roots go.
  if (VListHandle old = findVList(list)) releaseState(list, old);
  auto st = std::make_shared<VListState>();
  st->screenId = ctx->screenId;
  st->inverted = inverted;
  st->overscan = overscan >= 0 ? overscan : -1;  // NaN too means one viewport
  st->startThreshold = std::isnan(startThreshold) ? 0 : startThreshold;
  st->endThreshold = std::isnan(endThreshold) ? 0 : endThreshold;
  g_vlists[list] = st;
}

void vlistFree(CUINodeRef list) {
  if (VListHandle st = findVList(list)) releaseState(list, st);
}

void vlistSetKeys(CUINodeRef list, const char** keys, const float* estimates, int32_t count) {
  const VListHandle st = findVList(list);
  if (!st) return;
  // The heights of the keys listed until now wait for the keys to come back.
  for (const VListItem& item : st->items)
    if (!std::isnan(item.measured)) st->retiredHeights[item.key] = item.measured;
  st->items.clear();
  st->keyIndex.clear();
  forgetSyncedWindow(*st);
  const size_t n = itemCount(keys, count);
  st->items.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    st->items.push_back(VListItem{keyAt(keys, i), estimateAt(estimates, i)});
    VListItem& item = st->items.back();
    if (!st->retiredHeights.empty()) {
      auto retired = st->retiredHeights.find(item.key);
      if (retired != st->retiredHeights.end()) item.measured = retired->second;
    }
    st->keyIndex[item.key] = static_cast<int32_t>(i);
  }
  invalidateFrom(*st, 0);
  setScroll(st, list, clampScroll(*st, st->scroll));
  vlSync(st, list);
  edgeCheck(st, list);
}

void vlistInsertKeys(CUINodeRef list, int32_t index, const char** keys, const float* estimates,
                     int32_t count) {
  const VListHandle st = findVList(list);
  const size_t added = itemCount(keys, count);
  if (!st || added == 0) return;
  const size_t n = st->items.size();
  const size_t at = index >= 0 && static_cast<size_t>(index) < n ? static_cast<size_t>(index) : n;
  std::vector<VListItem> fresh;
  float sum = 0;
  for (size_t i = 0; i < added; ++i) {
    fresh.push_back(VListItem{keyAt(keys, i), estimateAt(estimates, i)});
    fresh.back().measured = measuredHeightOf(*st, fresh.back().key);
    sum += std::isnan(fresh.back().measured) ? fresh.back().estimate : fresh.back().measured;
  }
  st->items.insert(st->items.begin() + static_cast<std::ptrdiff_t>(at), fresh.begin(),
                   fresh.end());
  forgetSyncedWindow(*st);
  rewriteIndexFrom(*st, at);
  invalidateFrom(*st, at);
  const bool stuck = st->stickToEnd;
  ensureOffsets(*st);
  if (n > 0 && at != n && st->offsets[at] <= st->scroll + 0.5f) {
    // Inserted at or above the top of the viewport: the visible items stay in place.
    setScroll(st, list, clampScroll(*st, st->scroll + sum));
  }
  // The adjust callback may have freed the list or changed its keys.
  if (!st->released && st->items.size() == n + added && stuck && st->inverted && at == n) {
    setScroll(st, list, maxScroll(*st));
    st->stickToEnd = true;
  }
  vlSync(st, list);
  edgeCheck(st, list);
}

void vlistRemoveKeys(CUINodeRef list, const char** keys, int32_t count) {
  const VListHandle st = findVList(list);
  if (!st) return;
  ensureOffsets(*st);
  // Whether a key was above the viewport is decided by where it stood before this call,
  // whatever else the call removes first.
  const std::vector<float> before = st->offsets;
  const std::unordered_map<std::string, int32_t> positionBefore = st->keyIndex;
  forgetSyncedWindow(*st);
  float sum = 0;
  const size_t n = itemCount(keys, count);
  for (size_t k = 0; k < n; ++k) {
    const std::string key = keyAt(keys, k);
    auto current = st->keyIndex.find(key);
    if (current == st->keyIndex.end()) continue;
    const size_t f = static_cast<size_t>(current->second);
    auto original = positionBefore.find(key);
    if (original != positionBefore.end() &&
        before[static_cast<size_t>(original->second) + 1] <= st->scroll) {
      sum += itemHeight(*st, f);
    }
    st->items.erase(st->items.begin() + static_cast<std::ptrdiff_t>(f));
    st->keyIndex.erase(current);
    st->retiredHeights.erase(key);
    // The key's height goes: a place that still lists it falls back to its estimate.
    if (st->keyIndex.size() != st->items.size())
      for (VListItem& item : st->items)
        if (item.key == key) item.measured = NAN;
    rewriteIndexFrom(*st, f);
    st->offsets.resize(st->items.size() + 1);
    invalidateFrom(*st, f);
  }
  setScroll(st, list, clampScroll(*st, st->scroll - sum));
  vlSync(st, list);
  edgeCheck(st, list);
}

void vlistInvalidate(CUINodeRef list, const char* key) {
  const VListHandle st = findVList(list);
  if (!st || !key || !g_vlSync || st->inSync || !st->mountedRoots.count(key)) return;
  st->inSync = true;
  {
    const BusyScope busy(*st);
    const std::string copy = key;
    const char* keys[] = {copy.c_str()};
    g_vlSync(st->screenId, list, keys, 1, keys, 1);
  }
  st->inSync = false;
  if (st->released) return;
  if (st->resyncRequested) {
    st->resyncRequested = false;
    vlSync(st, list);
  }
}

CUINodeRef vlistCreateItemRoot(CUINodeRef list, const char* key) {
  const VListHandle st = findVList(list);
  if (!st || !key) return nullptr;
  // A key already mounted keeps its root: a second one would be lost to the host.
  const std::string copy = key;
  auto mounted = st->mountedRoots.find(copy);
  if (mounted != st->mountedRoots.end()) return mounted->second.root;
  CUINodeRef root = createNodeRoot(st->screenId);
  YGNodeStyleSetWidth(root, st->viewportWidth);
  addMounted(*st, copy, root);
  g_itemRootOwner[root] = st;
  return root;
}

void vlistItemMounted(CUINodeRef list, const char* key) {
  const VListHandle st = findVList(list);
  if (!st || !key) return;
  const std::string copy = key;
  auto mounted = st->mountedRoots.find(copy);
  if (mounted == st->mountedRoots.end() || indexedPosition(*st, copy) < 0) return;
  const CUINodeRef root = mounted->second.root;
  const BusyScope busy(*st);
  const float height = layOutItem(root, st->viewportWidth);
  // The host measures during the layout and may change the list meanwhile.
  auto still = st->mountedRoots.find(copy);
  if (st->released || still == st->mountedRoots.end() || still->second.root != root) return;
  const int64_t position = indexedPosition(*st, copy);
  if (position < 0) return;
  applyMeasuredHeight(st, list, static_cast<size_t>(position), height);
}

void vlistItemUnmounted(CUINodeRef list, const char* key) {
  const VListHandle st = findVList(list);
  if (!st || !key) return;
  auto mounted = st->mountedRoots.find(key);
  if (mounted == st->mountedRoots.end()) return;
  const CUINodeRef root = mounted->second.root;
  g_itemRootOwner.erase(root);
  eraseMounted(*st, mounted);
  freeNode(root);
}

void vlistOnScroll(CUINodeRef list, float offset) {
  const VListHandle st = findVList(list);
  if (!st) return;
  st->scroll = offset > 0 ? offset : 0;  // NaN gives 0
  st->stickToEnd = st->scroll + st->viewportHeight >= contentHeight(*st) - 2;
  vlSync(st, list);
  edgeCheck(st, list);
}

void vlistUpdateLayout(CUINodeRef list) {
  const VListHandle st = findVList(list);
  if (!st) return;
  const float w = YGNodeLayoutGetWidth(list);
  const float h = YGNodeLayoutGetHeight(list);
  if (!(w > 0) || !(h > 0)) return;
  const BusyScope busy(*st);
  const float oldWidth = st->viewportWidth;
  const float oldHeight = st->viewportHeight;
  st->viewportWidth = w;
  st->viewportHeight = h;
  // An inverted list's offsets and content height follow the viewport's height.
  if (w != oldWidth || h != oldHeight) layoutChanged(*st);
  if (contentHeight(*st) <= h) st->stickToEnd = true;
  const bool widthChanged = std::fabs(w - oldWidth) > 0.5f;
  // Copied: measuring may reach the host, which may mount and unmount.
  std::vector<std::pair<std::string, CUINodeRef>> mounted;
  mounted.reserve(st->mountedRoots.size());
  for (const auto& [key, entry] : st->mountedRoots) mounted.emplace_back(key, entry.root);
  if (!widthChanged) {
    for (const auto& [key, root] : mounted) {
      auto still = st->mountedRoots.find(key);
      if (still == st->mountedRoots.end() || still->second.root != root || !st->keyIndex.count(key) ||
          !YGNodeIsDirty(root)) {
        continue;
      }
      const float height = layOutItem(root, w);
      // Looked up after the layout: the host measures during it and may change the list.
      if (st->released) return;
      still = st->mountedRoots.find(key);
      auto position = st->keyIndex.find(key);
      if (still == st->mountedRoots.end() || still->second.root != root ||
          position == st->keyIndex.end()) {
        continue;
      }
      applyMeasuredHeight(st, list, static_cast<size_t>(position->second), height);
      if (st->released) return;
    }
  } else {
    invalidateFrom(*st, 0);
    for (const auto& [key, root] : mounted) {
      auto still = st->mountedRoots.find(key);
      if (still == st->mountedRoots.end() || still->second.root != root) continue;
      YGNodeStyleSetWidth(root, w);
      const float height = saneHeight(layOutItem(root, w));
      if (st->released) return;
      // A key removed meanwhile keeps no height.
      auto position = st->keyIndex.find(key);
      if (position != st->keyIndex.end()) setMeasuredHeight(*st, static_cast<size_t>(position->second), height);
    }
    // Again: the host may have brought the offsets up to date while it measured.
    invalidateFrom(*st, 0);
  }
  if (st->firstLayoutPending) {
    st->firstLayoutPending = false;
    if (st->inverted) {
      setScroll(st, list, maxScroll(*st));
      st->stickToEnd = true;
    }
  } else if (st->inverted && st->stickToEnd && std::fabs(h - oldHeight) > 0.5f) {
    setScroll(st, list, maxScroll(*st));
  } else if (widthChanged) {
    setScroll(st, list, clampScroll(*st, st->scroll));
  }
  vlSync(st, list);
}

float vlistOffsetOf(CUINodeRef list, const char* key) {
  const VListHandle st = findVList(list);
  if (!st || !key) return NAN;
  auto position = st->keyIndex.find(key);
  if (position == st->keyIndex.end()) return NAN;
  ensureOffsets(*st);
  float offset = st->offsets[static_cast<size_t>(position->second)];
  if (st->inverted) offset += std::max(st->viewportHeight - contentHeight(*st), 0.0f);
  return offset;
}

uint32_t vlistLayoutVersion(CUINodeRef list) {
  const VListHandle st = findVList(list);
  return st ? st->layoutVersion : 0;
}

}  // extern "C"
