// The keys each window change reports, checked against the rule worked out afresh from the
// offsets, the scroll and the mounted keys at the moment of the call: scrolling looks only at
// the rows entering and leaving the window, and must report what comparing the whole window
// with the mounted keys reports, whatever the host did with earlier reports. And the layout
// version, by which the host knows when to move its items, changes whenever an item moves.
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "vlist_state.h"

namespace {

struct WindowChange {
  std::vector<std::string> unmount, mount;
};

// The window and the keys to unmount and mount, by the rule itself: every item is looked at.
WindowChange expectedChange(cuicore::VListState& st) {
  cuicore::ensureOffsets(st);
  const size_t n = st.items.size();
  const float h = st.viewportHeight;
  const float o = st.overscan >= 0 ? st.overscan : h;
  const float s = st.scroll;
  size_t first = 0, below = 0;
  if (n > 0 && h > 0) {
    for (size_t i = 0; i < n; ++i) {
      if (st.offsets[i + 1] <= s - o) ++first;
      if (st.offsets[i] < s + h + o) ++below;
    }
  }
  auto inWindow = [&](size_t i) { return i >= first && i + 1 <= below; };
  WindowChange change;
  for (const auto& [key, mounted] : st.mountedRoots) {
    auto at = st.keyIndex.find(key);
    if (at == st.keyIndex.end() || !inWindow(static_cast<size_t>(at->second))) change.unmount.push_back(key);
  }
  for (size_t i = first; i < below; ++i) {
    const std::string& key = st.items[i].key;
    if (st.mountedRoots.count(key)) continue;
    auto at = st.keyIndex.find(key);
    if (at != st.keyIndex.end() && static_cast<size_t>(at->second) == i) change.mount.push_back(key);
  }
  return change;
}

// A host that mostly does what it is asked, and sometimes leaves a key mounted, leaves one
// out, or mounts one it was not asked for.
struct WanderingHost {
  std::mt19937 rng{7};
  std::vector<float> heights;  // by key number
  int syncs = 0;
  int mismatches = 0;
  bool wayward = false;
  bool invalidating = false;  // the call remounts one key and is no window change
};

WanderingHost* host = nullptr;

int keyNumber(const std::string& key) { return std::stoi(key.substr(1)); }

void mountOne(CUINodeRef list, const std::string& key) {
  CUINodeRef root = vlistCreateItemRoot(list, key.c_str());
  if (!root) return;
  CUINodeRef child = createNode(root, 0, false);
  setFloatExt(256, child, "height", host->heights[static_cast<size_t>(keyNumber(key)) % host->heights.size()]);
  vlistItemMounted(list, key.c_str());
}

void onSync(int32_t, CUINodeRef list, const char** unmountKeys, int32_t unmountCount, const char** mountKeys,
            int32_t mountCount) {
  ++host->syncs;
  const std::vector<std::string> unmount(unmountKeys, unmountKeys + unmountCount);
  const std::vector<std::string> mount(mountKeys, mountKeys + mountCount);
  if (!host->invalidating) {
    const WindowChange expected = expectedChange(*cuicore::findVList(list));
    if (unmount != expected.unmount || mount != expected.mount) ++host->mismatches;
    EXPECT_EQ(unmount, expected.unmount) << "sync " << host->syncs;
    EXPECT_EQ(mount, expected.mount) << "sync " << host->syncs;
  }
  host->invalidating = false;
  std::uniform_int_distribution<int> chance(0, 9);
  for (const std::string& key : unmount) {
    if (host->wayward && chance(host->rng) == 0) continue;  // left mounted
    vlistItemUnmounted(list, key.c_str());
  }
  for (const std::string& key : mount) {
    if (host->wayward && chance(host->rng) == 0) continue;  // left out
    mountOne(list, key);
  }
  if (host->wayward && chance(host->rng) == 0) mountOne(list, "k" + std::to_string(chance(host->rng) * 7));
}

class VListWindowSyncTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    host = &host_;
    setVListHandlers(&onSync, nullptr, nullptr);
    root_ = makeRoot(3);
    list_ = createNode(root_, 0, false);
  }
  void TearDown() override {
    vlistFree(list_);
    setVListHandlers(nullptr, nullptr, nullptr);
    host = nullptr;
    CoreTest::TearDown();
  }

  void layOut(float width, float height) {
    setFloatExt(256, list_, "height", height);
    calculate(root_, width, 2000);
    vlistUpdateLayout(list_);
  }

  static std::vector<const char*> pointers(const std::vector<std::string>& keys) {
    std::vector<const char*> out;
    for (const std::string& key : keys) out.push_back(key.c_str());
    return out;
  }

  // Keys k<first> ... k<first + count - 1>, estimated 40 high.
  void setKeys(int first, int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back("k" + std::to_string(first + i));
    std::vector<const char*> p = pointers(keys);
    const std::vector<float> estimates(keys.size(), 40);
    vlistSetKeys(list_, p.data(), estimates.data(), count);
  }

  // The host moves its items only when the layout version changed: whenever an offset or the
  // content height differs from the last look, the version must differ too.
  void checkLayoutVersion() {
    const auto st = cuicore::findVList(list_);
    std::vector<float> now;
    for (const cuicore::VListItem& item : st->items) now.push_back(vlistOffsetOf(list_, item.key.c_str()));
    now.push_back(getContentHeight(list_));
    const uint32_t version = vlistLayoutVersion(list_);
    if (version == seenVersion_ && now != seenOffsets_) ++unnoticedMoves_;
    seenVersion_ = version;
    seenOffsets_ = std::move(now);
  }

  // Random scrolls, jumps, key and layout changes and stray mounts and unmounts.
  void walk(int steps) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> op(0, 19), number(0, 399);
    float offset = 0;
    for (int step = 0; step < steps; ++step) {
      const int what = op(rng);
      if (what < 12) {
        offset = std::max(0.0f, offset + float(number(rng) % 9 - 4) * 25);  // small steps either way
        vlistOnScroll(list_, offset);
      } else if (what == 12) {
        offset = float(number(rng)) * 40;  // a jump
        vlistOnScroll(list_, offset);
      } else if (what == 13) {
        const std::string key = "n" + std::to_string(step);
        const char* keys[] = {key.c_str()};
        const float estimates[] = {25};
        vlistInsertKeys(list_, number(rng), keys, estimates, 1);
      } else if (what == 14) {
        const std::string key = "k" + std::to_string(number(rng));
        const char* keys[] = {key.c_str()};
        vlistRemoveKeys(list_, keys, 1);
      } else if (what == 15) {
        layOut(float(200 + number(rng) % 3 * 50), float(200 + number(rng)));
      } else if (what == 16) {
        vlistItemUnmounted(list_, ("k" + std::to_string(number(rng))).c_str());
      } else if (what == 17) {
        mountOne(list_, "k" + std::to_string(number(rng)));
      } else if (what == 18) {
        host_.invalidating = true;
        vlistInvalidate(list_, ("k" + std::to_string(number(rng))).c_str());
        host_.invalidating = false;
      } else if (number(rng) % 8 == 0) {
        setKeys(number(rng) % 5, 400);
      }
      checkLayoutVersion();
    }
  }

  WanderingHost host_;
  CUINodeRef root_ = nullptr;
  CUINodeRef list_ = nullptr;
  uint32_t seenVersion_ = 0;
  std::vector<float> seenOffsets_;
  int unnoticedMoves_ = 0;
};

TEST_F(VListWindowSyncTest, ScrollingReportsWhatTheWholeWindowWould) {
  struct Case {
    const char* host;
    std::vector<float> heights;  // of the rows, by key number
    bool wayward;
    float overscan;
  };
  const Case cases[] = {
      {"obedient", {40, 55, 30, 40, 72, 40, 18}, false, -1},
      {"wayward", {40, 10, 90, 40}, true, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    host_.heights = c.heights;
    host_.wayward = c.wayward;
    host_.syncs = host_.mismatches = unnoticedMoves_ = 0;
    vlistInit(list_, false, c.overscan, 0, 0);
    layOut(300, 400);
    setKeys(0, 400);
    walk(3000);
    EXPECT_GT(host_.syncs, 500);
    EXPECT_EQ(host_.mismatches, 0);
    EXPECT_EQ(unnoticedMoves_, 0);
  }
}

TEST_F(VListWindowSyncTest, InvertedListsWithKeysListedTwice) {
  host_.heights = {40, 33, 47};
  vlistInit(list_, true, -1, 0, 0);
  layOut(300, 300);
  std::vector<std::string> keys;
  for (int i = 0; i < 200; ++i) keys.push_back("k" + std::to_string(i % 150));  // k0..k49 twice
  std::vector<const char*> p = pointers(keys);
  const std::vector<float> estimates(keys.size(), 40);
  vlistSetKeys(list_, p.data(), estimates.data(), static_cast<int32_t>(keys.size()));
  for (int i = 0; i < 200; ++i) {
    vlistOnScroll(list_, float(i * 30));
    checkLayoutVersion();
    // A shorter viewport moves the short end of an inverted list down.
    if (i % 50 == 0) {
      layOut(300, float(300 + i));
      checkLayoutVersion();
    }
  }
  const char* few[] = {"k900", "k901"};
  const float estimates2[] = {20, 20};
  vlistSetKeys(list_, few, estimates2, 2);
  checkLayoutVersion();
  layOut(300, 200);
  checkLayoutVersion();
  EXPECT_EQ(host_.mismatches, 0);
  EXPECT_EQ(unnoticedMoves_, 0);
}

TEST_F(VListWindowSyncTest, ScrollingRowsOfTheirEstimatedHeightMovesNothing) {
  host_.heights = {40};
  vlistInit(list_, false, -1, 0, 0);
  layOut(300, 400);
  setKeys(0, 400);
  const uint32_t version = vlistLayoutVersion(list_);
  for (int i = 1; i <= 100; ++i) vlistOnScroll(list_, float(i * 25));
  EXPECT_GT(host_.syncs, 20);
  EXPECT_EQ(vlistLayoutVersion(list_), version) << "no item moved, so the host moves none";
  EXPECT_EQ(vlistLayoutVersion(root_), 0u) << "not a list";
}

}  // namespace
