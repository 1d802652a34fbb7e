// Virtual lists whose host callbacks run script code that changes the keys or frees the list
// while the core is inside the call. Run under AddressSanitizer, these catch keys or roots
// that the core frees while the host still holds them.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include "core_fixture.h"
#include "core_state.h"

namespace {

struct ReentryHost {
  std::function<void(CUINodeRef list, std::vector<const char*>& unmount,
                     std::vector<const char*>& mount)>
      beforeMounting;
  std::function<void(CUINodeRef list)> onAdjust;
  std::function<void(CUINodeRef list, bool atEnd)> onEdge;
  int syncs = 0;
  // Every key the host was asked to mount, read after its own script code ran.
  std::vector<std::string> mountedKeys;
  std::vector<CUINodeRef> builtRoots;
};

ReentryHost* host = nullptr;

// Like the UI store: unmount, then create, build and report each item, reading the key texts
// the core handed over only after the script code of beforeMounting has run.
void onSync(int32_t, CUINodeRef list, const char** unmountKeys, int32_t unmountCount,
            const char** mountKeys, int32_t mountCount) {
  ++host->syncs;
  std::vector<const char*> unmount(unmountKeys, unmountKeys + unmountCount);
  std::vector<const char*> mount(mountKeys, mountKeys + mountCount);
  if (host->beforeMounting) host->beforeMounting(list, unmount, mount);
  for (const char* key : unmount) vlistItemUnmounted(list, key);
  for (const char* key : mount) {
    host->mountedKeys.emplace_back(key);
    CUINodeRef root = vlistCreateItemRoot(list, key);
    if (!root) continue;  // the list is gone
    host->builtRoots.push_back(root);
    CUINodeRef child = createNode(root, 0, false);
    setFloatExt(256, child, "height", 30);
    vlistItemMounted(list, key);
  }
}

void onAdjust(int32_t, CUINodeRef list, float) {
  if (host->onAdjust) host->onAdjust(list);
}
void onEdge(int32_t, CUINodeRef list, bool atEnd) {
  if (host->onEdge) host->onEdge(list, atEnd);
}

class VListReentryTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    host = &host_;
    setVListHandlers(&onSync, &onAdjust, &onEdge);
    root_ = makeRoot(4);
    list_ = createNode(root_, 0, false);
    setFloatExt(256, list_, "height", 300);
    calculate(root_, 200, 1000);
  }
  void TearDown() override {
    host_ = ReentryHost{};
    vlistFree(list_);
    setVListHandlers(nullptr, nullptr, nullptr);
    host = nullptr;
    CoreTest::TearDown();
  }

  void init(float endThreshold = 0) {
    vlistInit(list_, false, 0, 0, endThreshold);
    vlistUpdateLayout(list_);
  }

  static void setKeys(CUINodeRef list, const std::string& prefix, int count, float estimate) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
    std::vector<const char*> keys;
    for (const std::string& name : names) keys.push_back(name.c_str());
    std::vector<float> estimates(keys.size(), estimate);
    vlistSetKeys(list, keys.data(), estimates.data(), count);
  }

  static bool isLive(CUINodeRef node) {
    return std::find(cuicore::liveRoots.begin(), cuicore::liveRoots.end(), node) !=
           cuicore::liveRoots.end();
  }

  ReentryHost host_;
  CUINodeRef root_ = nullptr;
  CUINodeRef list_ = nullptr;
};

TEST_F(VListReentryTest, KeysReplacedDuringTheSyncAreResynced) {
  init();
  bool replaced = false;
  host_.beforeMounting = [&](CUINodeRef list, auto&, auto&) {
    if (replaced) return;
    replaced = true;
    setKeys(list, "new", 5, 30);  // the old key texts are gone from the list now
  };
  setKeys(list_, "old", 20, 30);
  // The first call still mounts what it was handed, with texts the core kept for it; the
  // repeat unmounts those and mounts the new keys.
  ASSERT_EQ(host_.syncs, 2);
  EXPECT_EQ(host_.mountedKeys.front(), "old0");
  EXPECT_EQ(host_.mountedKeys.back(), "new4");
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "new4"), 120);
  EXPECT_TRUE(std::isnan(vlistOffsetOf(list_, "old0")));
  // Only the new keys stay mounted: an old key asks for a fresh root.
  const size_t before = cuicore::liveRoots.size();
  CUINodeRef fresh = vlistCreateItemRoot(list_, "old0");
  EXPECT_EQ(cuicore::liveRoots.size(), before + 1);
  vlistItemUnmounted(list_, "old0");
  EXPECT_FALSE(isLive(fresh));
}

TEST_F(VListReentryTest, KeysRemovedAndInsertedDuringTheSync) {
  init();
  int calls = 0;
  host_.beforeMounting = [&](CUINodeRef list, auto&, auto& mount) {
    if (++calls > 1 || mount.empty()) return;
    // Remove every key it was asked to mount, then put two of them back above the rest.
    vlistRemoveKeys(list, mount.data(), static_cast<int32_t>(mount.size()));
    const char* back[] = {"k1", "k0"};
    const float estimates[] = {30, 30};
    vlistInsertKeys(list, 0, back, estimates, 2);
  };
  setKeys(list_, "k", 30, 30);
  EXPECT_EQ(host_.syncs, 2);
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "k1"), 0);
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "k0"), 30);
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "k10"), 60);
  EXPECT_TRUE(std::isnan(vlistOffsetOf(list_, "k9")));
}

// The host frees the list in the middle of its sync, then goes on building the items it was
// asked for: the roots it already has stay valid until the sync returns, new ones are null.
TEST_F(VListReentryTest, ListFreedDuringItsSyncFreesItsRootsAfterTheLoop) {
  const struct {
    const char* name;
    bool freeNode;  // free the list node itself instead of calling vlistFree
  } cases[] = {{"vlistFree", false}, {"freeNode", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = ReentryHost{};
    init();
    setKeys(list_, "k", 4, 30);  // mounted before the free
    ASSERT_EQ(host_.builtRoots.size(), 4u);
    const std::vector<CUINodeRef> earlier = host_.builtRoots;

    std::vector<CUINodeRef> during;
    host_.beforeMounting = [&](CUINodeRef list, auto&, auto& mount) {
      // Build the first item fully, then the script frees the list.
      CUINodeRef first = vlistCreateItemRoot(list, mount[0]);
      ASSERT_NE(first, nullptr);
      during.push_back(first);
      if (c.freeNode) {
        removeNode(root_, list);
      } else {
        vlistFree(list);
      }
      // Still the host's to finish: valid until the sync returns.
      // (Yoga is not instrumented, so the checks are on what the host sees.)
      EXPECT_EQ(getScreenId(first), 4);
      CUINodeRef child = createNode(first, 0, false);
      ASSERT_NE(child, nullptr);
      setStringExt(256, child, "width", "50%");
      setFloatExt(256, first, "height", 20);
      for (CUINodeRef root : earlier) setFloatExt(256, root, "opacity", 0.5f);
      vlistItemMounted(list, mount[0]);
      mount.erase(mount.begin());
    };
    const int syncsBefore = host_.syncs;
    const char* more[] = {"k4", "k5"};
    const float estimates[] = {30, 30};
    vlistInsertKeys(list_, 0, more, estimates, 2);
    EXPECT_EQ(host_.syncs, syncsBefore + 1) << "nothing repeats for a freed list";
    EXPECT_EQ(host_.builtRoots.size(), 4u) << "no root after the free";
    for (CUINodeRef root : earlier) EXPECT_FALSE(isLive(root));
    ASSERT_EQ(during.size(), 1u);
    EXPECT_FALSE(isLive(during[0]));
    EXPECT_TRUE(std::isnan(vlistOffsetOf(list_, "k4")));
    if (c.freeNode) list_ = createNode(root_, 0, false);
    setFloatExt(256, list_, "height", 300);
    calculate(root_, 200, 1000);
  }
}

TEST_F(VListReentryTest, ListInitialisedAgainDuringItsSync) {
  init();
  bool again = false;
  host_.beforeMounting = [&](CUINodeRef list, auto&, auto&) {
    if (again) return;
    again = true;
    vlistInit(list, false, 0, 0, 0);  // a fresh state; the old one ends with this sync
  };
  setKeys(list_, "k", 10, 30);
  EXPECT_EQ(host_.syncs, 1) << "the old state's loop ends with its list";
  EXPECT_TRUE(std::isnan(vlistOffsetOf(list_, "k0"))) << "the new state has no keys";
  // The host went on mounting into the new state, whose first sync drops those keys.
  vlistUpdateLayout(list_);
  EXPECT_EQ(host_.syncs, 2);
  for (CUINodeRef root : host_.builtRoots) EXPECT_FALSE(isLive(root));
  host_.beforeMounting = nullptr;
  setKeys(list_, "n", 3, 30);
  EXPECT_EQ(host_.mountedKeys.back(), "n2");
}

TEST_F(VListReentryTest, ItemRootsFreedByTheHostDuringTheSyncAreForgotten) {
  init();
  setKeys(list_, "k", 5, 30);
  const std::vector<CUINodeRef> mounted = host_.builtRoots;
  host_.beforeMounting = [&](CUINodeRef, auto& unmount, auto&) {
    // The host drops the views itself instead of reporting them unmounted.
    for (CUINodeRef root : mounted) freeNode(root);
    unmount.clear();
  };
  setKeys(list_, "n", 5, 30);
  EXPECT_EQ(host_.mountedKeys.back(), "n4");
  // A sanitizer build reports a double free if the core still held those roots.
  vlistFree(list_);
}

TEST_F(VListReentryTest, InvalidateWithAHostThatFreesTheList) {
  init();
  setKeys(list_, "k", 3, 30);
  host_.beforeMounting = [&](CUINodeRef list, auto&, auto&) { vlistFree(list); };
  vlistInvalidate(list_, "k1");
  EXPECT_EQ(host_.syncs, 2);
  EXPECT_TRUE(std::isnan(vlistOffsetOf(list_, "k1")));
  for (CUINodeRef root : host_.builtRoots) EXPECT_FALSE(isLive(root));
}

TEST_F(VListReentryTest, AdjustAndEdgeCallbacksThatChangeTheList) {
  const struct {
    const char* name;
    bool inEdge;  // else in the adjust callback
    bool free;    // else replace the keys
  } cases[] = {{"adjust frees", false, true},
               {"adjust replaces keys", false, false},
               {"edge frees", true, true},
               {"edge replaces keys", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = ReentryHost{};
    init(100);
    setKeys(list_, "k", 40, 30);
    vlistOnScroll(list_, 300);
    bool fired = false;
    auto change = [&](CUINodeRef list) {
      if (fired) return;
      fired = true;
      if (c.free) {
        vlistFree(list);
      } else {
        setKeys(list, "n", 2, 30);
      }
    };
    if (c.inEdge) {
      host_.onEdge = [&](CUINodeRef list, bool) { change(list); };
    } else {
      host_.onAdjust = change;
    }
    // Inserted above the viewport: adjust, then sync; near the end: an edge event.
    const char* keys[] = {"a", "b", "c"};
    const float estimates[] = {30, 30, 30};
    vlistInsertKeys(list_, 0, keys, estimates, 3);
    vlistOnScroll(list_, 900);
    EXPECT_TRUE(fired);
    if (c.free) {
      EXPECT_TRUE(std::isnan(vlistOffsetOf(list_, "k0")));
    } else {
      EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "n1"), 30);
      EXPECT_FLOAT_EQ(getContentHeight(list_), 60);
    }
  }
}

// A measure callback runs inside an item's layout, so inside the core's measuring step; this
// one removes keys the first time it runs.
CUINodeRef measuredList = nullptr;
std::vector<const char*> keysToRemove;
int64_t measureAndRemoveKeys(int32_t, CUINodeRef, float, uint8_t, float, uint8_t) {
  if (measuredList) {
    CUINodeRef list = measuredList;
    measuredList = nullptr;
    vlistRemoveKeys(list, keysToRemove.data(), static_cast<int32_t>(keysToRemove.size()));
  }
  return fakehost::packSize(10, 40);
}

TEST_F(VListReentryTest, MeasuringThatChangesTheKeys) {
  init();
  // This host unmounts later, on its own time: removed keys keep their roots for now.
  host_.beforeMounting = [&](CUINodeRef, auto& unmount, auto&) { unmount.clear(); };
  setKeys(list_, "k", 6, 30);
  setMeasureFunc(&measureAndRemoveKeys);
  measuredList = list_;
  keysToRemove = {"k2"};
  CUINodeRef root = vlistCreateItemRoot(list_, "k2");  // the mounted root
  createNode(root, 0, true);
  vlistItemMounted(list_, "k2");  // k2 is gone once its layout returns: nothing is stored
  fakehost::install();
  EXPECT_TRUE(std::isnan(vlistOffsetOf(list_, "k2")));
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "k5"), 120);

  // The same while the list takes a new width and measures every mounted item: each item
  // is now 30 + 40 high.
  setKeys(list_, "k", 6, 30);
  for (int i = 0; i < 6; ++i) {
    const std::string key = "k" + std::to_string(i);
    CUINodeRef item = vlistCreateItemRoot(list_, key.c_str());
    if (!nodeHasMeasure(YGNodeGetChild(item, 0))) createNode(item, 0, true);
  }
  setMeasureFunc(&measureAndRemoveKeys);
  measuredList = list_;
  keysToRemove = {"k0", "k1", "k2", "k3"};
  calculate(root_, 150, 1000);
  vlistUpdateLayout(list_);
  fakehost::install();
  EXPECT_TRUE(std::isnan(vlistOffsetOf(list_, "k0")));
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "k4"), 0);
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "k5"), 70);
}

// Random script code inside every callback: keys replaced, inserted and removed, scrolls,
// invalidations, the list freed and made again. The sanitizer build checks every handle.
TEST_F(VListReentryTest, RandomScriptCodeInsideTheCallbacks) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> op(0, 9), key(0, 39), count(0, 4);
  auto name = [](int k) { return "r" + std::to_string(k); };
  int depth = 0;
  auto script = [&](CUINodeRef list) {
    if (depth > 2) return;  // script code calling into the list calls back again
    ++depth;
    std::vector<std::string> names;
    for (int i = count(rng); i > 0; --i) names.push_back(name(key(rng)));
    std::vector<const char*> keys;
    for (const std::string& n : names) keys.push_back(n.c_str());
    std::vector<float> estimates(keys.size(), float(key(rng)));
    const auto n = static_cast<int32_t>(keys.size());
    switch (op(rng)) {
      case 0: vlistSetKeys(list, keys.data(), estimates.data(), n); break;
      case 1: vlistInsertKeys(list, key(rng) - 5, keys.data(), estimates.data(), n); break;
      case 2: vlistRemoveKeys(list, keys.data(), n); break;
      case 3: vlistOnScroll(list, float(key(rng) * 25)); break;
      case 4: vlistInvalidate(list, name(key(rng)).c_str()); break;
      case 5:
        if (key(rng) < 4) {
          vlistFree(list);
          vlistInit(list, key(rng) % 2 == 0, 50, 20, 20);
          vlistUpdateLayout(list);
        }
        break;
      case 6: vlistItemUnmounted(list, name(key(rng)).c_str()); break;
      default: break;  // most callbacks run no script code
    }
    --depth;
  };
  host_.beforeMounting = [&](CUINodeRef list, auto&, auto&) { script(list); };
  host_.onAdjust = script;
  host_.onEdge = [&](CUINodeRef list, bool) { script(list); };
  vlistInit(list_, true, 50, 20, 20);
  vlistUpdateLayout(list_);
  for (int step = 0; step < 1500; ++step) {
    ++depth;  // the test's own calls count as the outermost level
    script(list_);
    --depth;
    if (step % 50 == 0) {
      setFloatExt(256, list_, "height", float(100 + key(rng) * 10));
      calculate(root_, float(150 + key(rng)), 1000);
      vlistUpdateLayout(list_);
    }
  }
  EXPECT_GT(host_.syncs, 100);
}

// A measure callback that frees the list while Yoga lays out one of its items: the item root
// must outlive that layout.
CUINodeRef listToFree = nullptr;
CUINodeRef rootBeingMeasured = nullptr;
int32_t screenSeenAfterFree = -1;
int64_t measureAndFreeTheList(int32_t, CUINodeRef, float, uint8_t, float, uint8_t) {
  if (listToFree) {
    vlistFree(listToFree);
    listToFree = nullptr;
    // (Yoga is not instrumented: a freed root shows as one without its record.)
    screenSeenAfterFree = getScreenId(rootBeingMeasured);
  }
  return fakehost::packSize(10, 40);
}

TEST_F(VListReentryTest, ListFreedWhileAnItemIsLaidOut) {
  const struct {
    const char* name;
    bool byUpdateLayout;  // else by vlistItemMounted
  } cases[] = {{"vlistItemMounted", false}, {"vlistUpdateLayout", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    init();
    setKeys(list_, "k", 3, 30);
    CUINodeRef root = vlistCreateItemRoot(list_, "k1");
    ASSERT_NE(root, nullptr);
    createNode(root, 0, true);
    setMeasureFunc(&measureAndFreeTheList);
    listToFree = list_;
    rootBeingMeasured = root;
    screenSeenAfterFree = -1;
    if (c.byUpdateLayout) {
      vlistUpdateLayout(list_);  // the new child made the root dirty
    } else {
      vlistItemMounted(list_, "k1");
    }
    fakehost::install();
    EXPECT_EQ(screenSeenAfterFree, 4);
    EXPECT_FALSE(isLive(root)) << "freed once the layout was done";
    EXPECT_TRUE(std::isnan(vlistOffsetOf(list_, "k1")));
  }
}

}  // namespace
