// Offsets as lazily recomputed prefix sums, scroll limits and the mounted window.
#include <algorithm>
#include <cmath>

#include "vlist_state.h"

namespace cuicore {

float saneHeight(float height) { return std::isfinite(height) && height > 0 ? height : 0; }

int64_t indexedPosition(const VListState& st, const std::string& key) {
  // Few keys are mounted at a time; beyond this many the index is the quicker look-up.
  constexpr size_t kMaxScanned = 64;
  if (st.mountingKeys && st.mountingKeys->size() <= kMaxScanned && keysAreUnique(st)) {
    for (size_t k = 0; k < st.mountingKeys->size(); ++k) {
      if ((*st.mountingKeys)[k] != key) continue;
      const size_t place = (*st.mountingPlaces)[k];
      // The host may have changed the keys meanwhile: trusted only while it still holds.
      if (place < st.items.size() && st.items[place].key == key) return static_cast<int64_t>(place);
      break;
    }
  }
  auto at = st.keyIndex.find(key);
  return at == st.keyIndex.end() ? -1 : at->second;
}

float measuredHeightOf(const VListState& st, const std::string& key) {
  auto listed = st.keyIndex.find(key);
  if (listed != st.keyIndex.end()) return st.items[static_cast<size_t>(listed->second)].measured;
  auto retired = st.retiredHeights.find(key);
  return retired != st.retiredHeights.end() ? retired->second : std::numeric_limits<float>::quiet_NaN();
}

void setMeasuredHeight(VListState& st, size_t i, float height) {
  st.items[i].measured = height;
  if (keysAreUnique(st)) return;
  // A key listed twice has one height.
  for (VListItem& item : st.items)
    if (item.key == st.items[i].key) item.measured = height;
}

void ensureOffsets(VListState& st) {
  const size_t n = st.items.size();
  st.offsets.resize(n + 1);
  if (st.validCount > n) st.validCount = n;
  if (st.validCount == 0) st.offsets[0] = 0;
  for (size_t i = st.validCount; i < n; ++i) st.offsets[i + 1] = st.offsets[i] + itemHeight(st, i);
  st.validCount = n;
}

void layoutChanged(VListState& st) {
  // Never 0, the answer for no list.
  if (++st.layoutVersion == 0) st.layoutVersion = 1;
}

void invalidateFrom(VListState& st, size_t position) {
  st.validCount = std::min(st.validCount, position);
  layoutChanged(st);
}

float contentHeight(VListState& st) {
  ensureOffsets(st);
  return st.offsets.back();
}

float maxScroll(VListState& st) { return std::max(contentHeight(st) - st.viewportHeight, 0.0f); }

float clampScroll(VListState& st, float value) {
  if (std::isnan(value)) return 0;
  return std::max(std::min(value, maxScroll(st)), 0.0f);
}

void windowOf(VListState& st, size_t& first, size_t& last, bool& empty) {
  ensureOffsets(st);
  const size_t n = st.items.size();
  const float h = st.viewportHeight;
  empty = true;
  first = last = 0;
  if (n == 0 || !(h > 0)) return;
  const float o = st.overscan >= 0 ? st.overscan : h;
  const float s = st.scroll;
  const auto bottoms = st.offsets.begin() + 1;
  // Items that end at or above s - o are out; so are items that start at or below s + h + o.
  first = static_cast<size_t>(std::upper_bound(bottoms, bottoms + n, s - o) - bottoms);
  const size_t below =
      static_cast<size_t>(std::lower_bound(st.offsets.begin(), st.offsets.begin() + n, s + h + o) -
                          st.offsets.begin());
  if (below == 0 || first > below - 1) return;
  last = below - 1;
  empty = false;
}

}  // namespace cuicore
