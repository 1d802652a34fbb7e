// Virtual lists: the mounted window, offsets, scroll adjustments, edges, inverted lists and
// the sync protocol with a host that mounts what it is asked to.
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include "core_fixture.h"
#include "core_state.h"
#include "vlist_state.h"

namespace {

// A host that records every callback and, like the UI store, mounts and unmounts items
// from inside the sync callback; an item's root gets the height listed for its key.
struct ListHost {
  // One entry per sync call, in call order, each holding that call's keys as strings, so a test
  // can compare a whole call with range() or read the latest with lastMounts().
  std::vector<std::vector<std::string>> unmounts, mounts;
  std::vector<float> adjusts;
  std::vector<bool> edges;
  std::map<std::string, float> heights;  // missing: the item root stays 0 high
  // When false the host records each call but mounts and unmounts nothing, so no item is measured
  // and every sync asks again for the whole window.
  bool mountItems = true;
  CUINodeRef freeOnSync = nullptr;       // a list to free from inside the callback
};

// The handlers get no pointer to the fixture, so they reach its host through this; SetUp points it
// at the fixture's host and TearDown clears it.
ListHost* host = nullptr;

void onSync(int32_t, CUINodeRef list, const char** unmountKeys, int32_t unmountCount,
            const char** mountKeys, int32_t mountCount) {
  host->unmounts.emplace_back(unmountKeys, unmountKeys + unmountCount);
  host->mounts.emplace_back(mountKeys, mountKeys + mountCount);
  // Once the list is freed the callback returns at once and touches the list no more.
  if (host->freeOnSync) {
    vlistFree(host->freeOnSync);
    return;
  }
  if (!host->mountItems) return;
  // Unmounts come before mounts in each call, and the host answers them in that order.
  for (int32_t i = 0; i < unmountCount; ++i) vlistItemUnmounted(list, unmountKeys[i]);
  for (int32_t i = 0; i < mountCount; ++i) {
    CUINodeRef root = vlistCreateItemRoot(list, mountKeys[i]);
    auto height = host->heights.find(mountKeys[i]);
    // The height is set before vlistItemMounted, so the item already has it when the list is told
    // of the mount.
    if (height != host->heights.end()) setFloatExt(256, root, "height", height->second);
    vlistItemMounted(list, mountKeys[i]);
  }
}

void onAdjust(int32_t, CUINodeRef, float offset) { host->adjusts.push_back(offset); }
void onEdge(int32_t, CUINodeRef, bool atEnd) { host->edges.push_back(atEnd); }

class VListTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    host = &host_;
    setVListHandlers(&onSync, &onAdjust, &onEdge);
    root_ = makeRoot(9);
    list_ = createNode(root_, 0, false);
  }
  void TearDown() override {
    // The list is freed while the handlers and the host are still in place; only then are the
    // handlers removed.
    vlistFree(list_);
    setVListHandlers(nullptr, nullptr, nullptr);
    host = nullptr;
    CoreTest::TearDown();
  }

  // A list laid out at 300 x viewport with count items of the given estimate.
  void makeList(int count, float estimate, float viewport, bool inverted = false,
                float overscan = -1, float startThreshold = 0, float endThreshold = 0) {
    // The list is laid out and vlistUpdateLayout called before any keys are set, so the viewport
    // is in place when vlistSetKeys brings the first sync; tests that pass a count of 0 set their
    // own keys afterwards.
    vlistInit(list_, inverted, overscan, startThreshold, endThreshold);
    setFloatExt(256, list_, "height", viewport);
    calculate(root_, 300, 1000);
    vlistUpdateLayout(list_);
    keys_.clear();
    for (int i = 0; i < count; ++i) keys_.push_back("k" + std::to_string(i));
    std::vector<const char*> pointers;
    for (const std::string& key : keys_) pointers.push_back(key.c_str());
    std::vector<float> estimates(keys_.size(), estimate);
    vlistSetKeys(list_, pointers.data(), estimates.data(), count);
  }

  std::vector<std::string> lastMounts() const {
    return host_.mounts.empty() ? std::vector<std::string>{} : host_.mounts.back();
  }

  ListHost host_;
  CUINodeRef root_ = nullptr;
  CUINodeRef list_ = nullptr;
  std::vector<std::string> keys_;
};

// Both ends count: range(0, 19) is k0 through k19, twenty keys.
std::vector<std::string> range(int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) out.push_back("k" + std::to_string(i));
  return out;
}

// With overscan -1 the window reaches one viewport, 500, past each side: at scroll 0 it takes tops
// below 0 + 500 + 500 = 1000, so k0 to k19 (k19 starts at 950); at scroll 1000 it drops items
// ending at or above 500, the last being k9, and keeps tops below 2000, up to k39.
TEST_F(VListTest, WindowFollowsTheScrollWithOneViewportOfOverscan) {
  host_.heights = {};
  host_.mountItems = false;
  makeList(100, 50, 500);
  EXPECT_EQ(lastMounts(), range(0, 19)) << "tops below 1000";
  host_.mounts.clear();
  vlistOnScroll(list_, 1000);
  // Nothing was mounted by this host, so the whole window is asked for.
  EXPECT_EQ(lastMounts(), range(10, 39));
}

TEST_F(VListTest, WindowBoundsAreExclusive) {
  host_.mountItems = false;
  makeList(100, 50, 500, false, 0);
  vlistOnScroll(list_, 100);  // k1 ends exactly at 100; k12 starts exactly at 600
  // With overscan 0 the window at 100 runs from 100 to 600: k1, ending exactly at 100, is out, and
  // k11, starting at 550, is the last one in.
  EXPECT_EQ(lastMounts(), range(2, 11));
}

TEST_F(VListTest, MountedItemsAreMeasuredAndUnmountedWhenTheyLeave) {
  for (int i = 0; i < 100; ++i) host_.heights["k" + std::to_string(i)] = 50;
  makeList(100, 50, 500, false, 0);
  ASSERT_EQ(host_.mounts.size(), 1u) << "measured as estimated: one sync";
  EXPECT_EQ(lastMounts(), range(0, 9));
  // A scroll of a whole viewport with no overscan replaces the window entirely: all ten mounted
  // items leave and k10 to k19 come in.
  vlistOnScroll(list_, 500);
  ASSERT_EQ(host_.mounts.size(), 2u);
  EXPECT_EQ(host_.unmounts.back(), range(0, 9));
  EXPECT_EQ(lastMounts(), range(10, 19));
  EXPECT_FLOAT_EQ(getContentHeight(list_), 5000);
}

TEST_F(VListTest, MeasuringAboveTheViewportKeepsTheContentInPlace) {
  host_.mountItems = false;
  makeList(100, 50, 500, false, 0);
  vlistOnScroll(list_, 1000);
  host_.adjusts.clear();
  // k2 lies above the viewport at 1000; measuring it 80 instead of 50 adds 30 above, so the host
  // is asked for 1030 and k3 moves from 150 to 2 * 50 + 80 = 180.
  CUINodeRef root = vlistCreateItemRoot(list_, "k2");
  setFloatExt(256, root, "height", 80);
  vlistItemMounted(list_, "k2");
  ASSERT_EQ(host_.adjusts.size(), 1u);
  EXPECT_FLOAT_EQ(host_.adjusts[0], 1030);
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "k3"), 180);

  CUINodeRef other = vlistCreateItemRoot(list_, "k4");
  setFloatExt(256, other, "height", 50.4f);
  vlistItemMounted(list_, "k4");
  EXPECT_EQ(host_.adjusts.size(), 1u) << "a change of 0.5 or less moves nothing";
  EXPECT_EQ(vlistCreateItemRoot(list_, "k4"), other) << "a mounted key keeps its root";
}

TEST_F(VListTest, InsertingAboveTheViewportKeepsTheContentInPlace) {
  host_.mountItems = false;
  makeList(20, 50, 300);
  vlistOnScroll(list_, 200);
  host_.adjusts.clear();
  const char* keys[] = {"n0", "n1", "n2"};
  const float estimates[] = {40, 40, 40};
  // Three 40-high items before k0 add 120 above the scroll of 200, so the host is asked for 320;
  // n2 starts at 2 * 40 = 80 and k0 at 120.
  vlistInsertKeys(list_, 0, keys, estimates, 3);
  ASSERT_EQ(host_.adjusts.size(), 1u);
  EXPECT_FLOAT_EQ(host_.adjusts[0], 320);
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "k0"), 120);
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "n2"), 80);
  vlistInsertKeys(list_, -4, keys, estimates, 0);  // nothing at all
  EXPECT_EQ(host_.adjusts.size(), 1u);
}

TEST_F(VListTest, AppendingToAnInvertedListThatSticksScrollsToTheEnd) {
  host_.mountItems = false;
  makeList(20, 50, 300, true);
  vlistUpdateLayout(list_);
  vlistOnScroll(list_, 700);  // the end: 1000 - 300
  host_.adjusts.clear();
  const char* keys[] = {"n0", "n1", "n2"};
  const float estimates[] = {40, 40, 40};
  // Index 99 lies past the 20 items, so the keys go at the end; the content grows from 1000 to
  // 1120 and a list that sat at its end follows it to 1120 - 300 = 820.
  vlistInsertKeys(list_, 99, keys, estimates, 3);
  ASSERT_FALSE(host_.adjusts.empty());
  EXPECT_FLOAT_EQ(host_.adjusts.back(), 820);
}

TEST_F(VListTest, RemovingKeysAboveTheViewportMovesTheOffsetUp) {
  host_.mountItems = false;
  makeList(20, 50, 300);
  vlistOnScroll(list_, 500);
  host_.adjusts.clear();
  const char* above[] = {"k1", "missing"};
  // k1 ends at 100, above the scroll of 500, so its 50 come off: 450; "missing" is not listed and
  // changes nothing.
  vlistRemoveKeys(list_, above, 2);
  ASSERT_EQ(host_.adjusts.size(), 1u);
  EXPECT_FLOAT_EQ(host_.adjusts[0], 450);
  const char* below[] = {"k15"};
  // k15 lies below the viewport, so the last adjust stays 450.
  vlistRemoveKeys(list_, below, 1);
  EXPECT_FLOAT_EQ(host_.adjusts.back(), 450);
  EXPECT_TRUE(std::isnan(vlistOffsetOf(list_, "k1")));

  // Two keys in one call are each judged by where they stood before it: k10 ends at 500
  // (above), k11 ends at 550 (not above) even though k2's removal moves it up first.
  vlistOnScroll(list_, 500);
  host_.adjusts.clear();
  const char* two[] = {"k2", "k11"};
  vlistRemoveKeys(list_, two, 2);
  ASSERT_EQ(host_.adjusts.size(), 1u);
  EXPECT_FLOAT_EQ(host_.adjusts[0], 450);
}

TEST_F(VListTest, ScrollingClampsAtZeroAndNotesTheEnd) {
  host_.mountItems = false;
  makeList(20, 50, 300, true);
  vlistOnScroll(list_, -10);
  host_.mounts.clear();
  vlistOnScroll(list_, NAN);
  // Neither the negative nor the NaN scroll changes the offsets: k0 still starts at 0.
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "k0"), 0);
  // Within 2 points of the end the list sticks to it; a taller viewport keeps the end.
  vlistOnScroll(list_, 699);
  host_.adjusts.clear();
  // 20 items of 50 give an end of 1000 - 300 = 700 and 699 is 1 short of it; at a viewport of 400
  // the end is 600, which the host is asked for.
  setFloatExt(256, list_, "height", 400);
  calculate(root_, 300, 1000);
  vlistUpdateLayout(list_);
  ASSERT_FALSE(host_.adjusts.empty());
  EXPECT_FLOAT_EQ(host_.adjusts.back(), 600);
}

TEST_F(VListTest, EdgeEventsOncePerApproach) {
  host_.mountItems = false;
  makeList(20, 50, 300, false, -1, 0, 100);  // content 1000, end threshold 100
  host_.edges.clear();
  // At 550 the bottom edge is at 850, 150 from the content's end of 1000 and outside the threshold
  // of 100; at 610 it is 90 from the end.
  vlistOnScroll(list_, 550);  // 150 from the end
  EXPECT_TRUE(host_.edges.empty());
  vlistOnScroll(list_, 610);  // 90 from the end
  ASSERT_EQ(host_.edges.size(), 1u);
  EXPECT_TRUE(host_.edges[0]);
  // Still inside the threshold: no second event until the scroll has left it.
  vlistOnScroll(list_, 650);
  EXPECT_EQ(host_.edges.size(), 1u);
  // 400 is 300 from the end, out of the zone; 700 enters it again and counts as a new approach.
  vlistOnScroll(list_, 400);
  vlistOnScroll(list_, 700);
  EXPECT_EQ(host_.edges.size(), 2u);

  vlistInit(list_, false, -1, 50, 0);  // start threshold only
  setFloatExt(256, list_, "height", 300);
  calculate(root_, 300, 1000);
  vlistUpdateLayout(list_);
  host_.edges.clear();
  // 10 is within the start threshold of 50, so one event comes, with atEnd false.
  vlistOnScroll(list_, 10);
  ASSERT_EQ(host_.edges.size(), 1u);
  EXPECT_FALSE(host_.edges[0]);
}

TEST_F(VListTest, ShortInvertedListsSitAtTheBottom) {
  host_.mountItems = false;
  makeList(3, 50, 500, true);
  // Three items of 50 fill 150 of the 500 viewport; the inverted list reports the viewport as its
  // content height and puts the items at its bottom, so k0 starts at 500 - 150 = 350.
  EXPECT_FLOAT_EQ(getContentHeight(list_), 500);
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "k0"), 350);
  EXPECT_TRUE(std::isnan(vlistOffsetOf(list_, "nope")));
  EXPECT_TRUE(std::isnan(vlistOffsetOf(root_, "k0"))) << "not a list";
}

TEST_F(VListTest, InvalidateRemountsOneMountedKey) {
  makeList(5, 50, 500);
  host_.unmounts.clear();
  host_.mounts.clear();
  vlistInvalidate(list_, "nope");
  EXPECT_TRUE(host_.mounts.empty());
  // k2 is mounted, so the one sync unmounts it and mounts it again, with no other key.
  vlistInvalidate(list_, "k2");
  ASSERT_EQ(host_.mounts.size(), 1u);
  EXPECT_EQ(host_.mounts[0], std::vector<std::string>{"k2"});
  EXPECT_EQ(host_.unmounts[0], std::vector<std::string>{"k2"});
}

TEST_F(VListTest, MountsThatMeasureDifferentlySyncAgainAtMostFourTimes) {
  // Every item turns out 5 high instead of 50, so each mount reveals more items.
  for (int i = 0; i < 400; ++i) host_.heights["k" + std::to_string(i)] = 5;
  // The first window of 500 holds k0 to k9 at 50 each; they measure 5, 50 together, which leaves
  // room for more estimated items, and every round does the same, so the calls stop only at the
  // limit of four.
  makeList(400, 50, 500, false, 0);
  EXPECT_EQ(host_.mounts.size(), 4u);
  EXPECT_EQ(host_.mounts[0], range(0, 9));
  EXPECT_EQ(host_.mounts[1], range(10, 18)) << "the first ten are 50 high together now";
}

TEST_F(VListTest, DuplicateKeysIndexTheLaterPosition) {
  host_.mountItems = false;
  vlistInit(list_, false, -1, 0, 0);
  const char* keys[] = {"a", "b", "a"};
  const float estimates[] = {10, 20, 30};
  // Places: a at 0, b at 10, a again at 30; the key index holds the later a, so its offset is 30.
  vlistSetKeys(list_, keys, estimates, 3);
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "a"), 30);
}

TEST_F(VListTest, DuplicateKeysMountOnce) {
  makeList(0, 50, 500);
  const char* keys[] = {"a", "b", "a", "c", "b"};
  const float estimates[] = {10, 20, 30, 40, 50};
  // Places are a at 0 and 2, b at 1 and 4, c at 3; only the indexed places, a at 2, c at 3 and b
  // at 4, are asked for, in window order.
  vlistSetKeys(list_, keys, estimates, 5);
  ASSERT_FALSE(host_.mounts.empty());
  // Each for the place the key index holds, the later one.
  EXPECT_EQ(lastMounts(), (std::vector<std::string>{"a", "c", "b"}));
  const size_t syncs = host_.mounts.size();
  vlistOnScroll(list_, 5);
  EXPECT_EQ(host_.mounts.size(), syncs) << "every key is mounted: nothing to do";
  // Inserting a and b again adds places only for keys that are already mounted, and no sync
  // follows.
  vlistInsertKeys(list_, 0, keys, estimates, 2);
  EXPECT_EQ(host_.mounts.size(), syncs);
}

// A key's measured height outlives its item's unmounting and the replacement of the key list,
// goes with the key's removal, and is one height for a key listed twice.
TEST_F(VListTest, MeasuredHeightsBelongToKeys) {
  host_.mountItems = false;
  makeList(0, 50, 500);
  // Every key gets the estimate 10, so a measured height shows in the offsets as its difference
  // from 10.
  auto setKeys = [&](std::vector<const char*> keys) {
    const std::vector<float> estimates(keys.size(), 10);
    vlistSetKeys(list_, keys.data(), estimates.data(), static_cast<int32_t>(keys.size()));
  };
  // The item is unmounted at once, so the height must outlive the mount to show in any offset.
  auto measure = [&](const char* key, float height) {
    CUINodeRef root = vlistCreateItemRoot(list_, key);
    setFloatExt(256, root, "height", height);
    vlistItemMounted(list_, key);
    vlistItemUnmounted(list_, key);
  };
  setKeys({"a", "b", "c"});
  measure("b", 30);
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "c"), 40) << "measured, then unmounted";
  // b leaves the list here and returns in the next call; c's offset then shows whether b's 30 was
  // kept.
  setKeys({"x", "c"});
  setKeys({"b", "c"});
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "c"), 30) << "unlisted and listed again";
  const char* again[] = {"b"};
  const float estimate[] = {10};
  // The list becomes b, b, c, each b at its measured 30: 30 + 30 + 10 = 70.
  vlistInsertKeys(list_, 0, again, estimate, 1);
  EXPECT_FLOAT_EQ(getContentHeight(list_), 70) << "inserted once more: the same key, the same height";
  vlistRemoveKeys(list_, again, 1);
  setKeys({"b", "c"});
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "c"), 10) << "a removed key's height is gone, also where it was listed twice";

  setKeys({"a", "d", "a", "c"});
  measure("a", 25);  // the later place; the earlier one's offsets are recomputed later
  const char* front[] = {"z"};
  const float five[] = {5};
  // After z goes in front the list is z, a, d, a, c at 5, 25, 10, 25, so d starts at 5 + 25 = 30
  // and c at 65.
  vlistInsertKeys(list_, 0, front, five, 1);
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "d"), 30) << "both places of the key have its height";
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, "c"), 65);
}

TEST_F(VListTest, OffsetsKeepOneEntryMoreThanTheItems) {
  host_.mountItems = false;
  makeList(10, 50, 300);
  const auto state = cuicore::findVList(list_);
  ASSERT_TRUE(state);
  const char* keys[] = {"k3", "k3", "k0", "nope", "k9"};
  // The second k3 and nope match nothing, so only k3, k0 and k9 go: ten items become seven, with
  // one offset more than items, the last being the content's end.
  vlistRemoveKeys(list_, keys, 5);
  EXPECT_EQ(state->items.size(), 7u);
  EXPECT_EQ(state->offsets.size(), 8u);
  const char* added[] = {"x", "y"};
  const float estimates[] = {5, 5};
  vlistInsertKeys(list_, 3, added, estimates, 2);
  // The query runs before the offsets are read, so they take in the two inserted items.
  vlistOffsetOf(list_, "x");
  EXPECT_EQ(state->offsets.size(), 10u);
  EXPECT_FLOAT_EQ(state->offsets.back(), 7 * 50 + 10);
  // A count of 0 with null estimates empties the list, leaving one offset entry.
  vlistSetKeys(list_, keys, nullptr, 0);
  EXPECT_FLOAT_EQ(getContentHeight(list_), 0);
  EXPECT_EQ(state->offsets.size(), 1u);
}

TEST_F(VListTest, BadCountsAndKeysAreNothing) {
  host_.mountItems = false;
  makeList(5, 50, 500);
  // A null key array with a positive count sets no keys, and a negative count below sets none
  // either.
  vlistSetKeys(list_, nullptr, nullptr, 5);
  EXPECT_FLOAT_EQ(getContentHeight(list_), 0);
  const char* keys[] = {"a", nullptr};
  const float estimates[] = {NAN, -5};
  vlistSetKeys(list_, keys, estimates, -3);
  EXPECT_FLOAT_EQ(getContentHeight(list_), 0);
  vlistSetKeys(list_, keys, estimates, 2);
  EXPECT_FLOAT_EQ(getContentHeight(list_), 0) << "NaN and negative estimates count as 0";
  EXPECT_FLOAT_EQ(vlistOffsetOf(list_, ""), 0) << "a null key reads as the empty key";
  vlistSetKeys(list_, keys, nullptr, 1);
  vlistRemoveKeys(list_, nullptr, 4);
  vlistOnScroll(nullptr, 5);
  EXPECT_EQ(vlistCreateItemRoot(root_, "x"), nullptr) << "not a list";
}

TEST_F(VListTest, FreeingTheListOrItsRootsLeavesNoHandles) {
  makeList(10, 50, 500);
  ASSERT_FALSE(lastMounts().empty());
  // The sanitizer build reports a leak or a double free if item roots are mishandled.
  removeNode(root_, list_);
  EXPECT_TRUE(std::isnan(vlistOffsetOf(list_, "k0"))) << "freeing the node drops the list";
  list_ = createNode(root_, 0, false);
}

TEST_F(VListTest, FreeingAnAncestorFreesTheListsInside) {
  CUINodeRef holder = createNode(root_, 0, false);
  CUINodeRef inner = createNode(createNode(holder, 0, false), 0, false);
  setFloatExt(256, inner, "height", 300);
  calculate(root_, 300, 1000);
  vlistInit(inner, false, -1, 0, 0);
  vlistUpdateLayout(inner);
  const char* keys[] = {"a", "b"};
  const float estimates[] = {10, 10};
  vlistSetKeys(inner, keys, estimates, 2);
  ASSERT_EQ(lastMounts(), (std::vector<std::string>{"a", "b"}));
  const size_t roots = cuicore::liveRoots.size();
  removeNode(root_, holder);
  EXPECT_FALSE(cuicore::findVList(inner)) << "the state went with its node";
  EXPECT_EQ(cuicore::liveRoots.size(), roots - 2) << "and so did the item roots";
}

TEST_F(VListTest, ListsFreedDuringTheirOwnSyncStopCleanly) {
  vlistInit(list_, false, -1, 0, 0);
  setFloatExt(256, list_, "height", 300);
  calculate(root_, 300, 1000);
  vlistUpdateLayout(list_);
  host_.freeOnSync = list_;
  const char* keys[] = {"a", "b"};
  const float estimates[] = {10, 10};
  vlistSetKeys(list_, keys, estimates, 2);
  EXPECT_EQ(host_.mounts.size(), 1u);
  EXPECT_TRUE(std::isnan(vlistOffsetOf(list_, "a")));
}

}  // namespace

namespace {

// Random operations against a host that mounts and unmounts from inside its sync callback;
// the sanitizer build checks that no handle outlives its node.
TEST_F(VListTest, RandomOperationsKeepEveryHandleValid) {
  std::mt19937 rng(99);
  // Heights run from 0 to 78 in steps of 13 by key number mod 7, so every seventh key measures 0
  // high.
  for (int i = 0; i < 60; ++i) host_.heights["r" + std::to_string(i)] = float(i % 7) * 13;
  makeList(0, 40, 400, true, 100, 30, 30);
  std::uniform_int_distribution<int> op(0, 7), key(0, 59), count(0, 5);
  auto name = [](int k) { return "r" + std::to_string(k); };
  for (int step = 0; step < 3000; ++step) {
    std::vector<std::string> names;
    // Up to five names drawn from sixty, so a call may name a key twice or name none.
    for (int i = count(rng); i > 0; --i) names.push_back(name(key(rng)));
    std::vector<const char*> keys;
    for (const std::string& n : names) keys.push_back(n.c_str());
    std::vector<float> estimates(keys.size(), float(key(rng)));
    const int32_t n = static_cast<int32_t>(keys.size());
    switch (op(rng)) {
      case 0: vlistSetKeys(list_, keys.data(), estimates.data(), n); break;
      // Indices from -10 to 49, so some fall before the start or past the end.
      case 1: vlistInsertKeys(list_, key(rng) - 10, keys.data(), estimates.data(), n); break;
      case 2: vlistRemoveKeys(list_, keys.data(), n); break;
      case 3: vlistOnScroll(list_, float(key(rng) * 20 - 100)); break;
      case 4:
        setFloatExt(256, list_, "height", float(100 + key(rng) * 10));
        calculate(root_, float(200 + key(rng)), 1000);
        vlistUpdateLayout(list_);
        break;
      case 5: vlistInvalidate(list_, name(key(rng)).c_str()); break;
      case 6: vlistItemUnmounted(list_, name(key(rng)).c_str()); break;
      default: vlistOffsetOf(list_, name(key(rng)).c_str()); break;
    }
  }
  getContentHeight(list_);
  EXPECT_GT(host_.mounts.size(), 100u) << "the walk did reach the host";
}

}  // namespace

namespace {

TEST_F(VListTest, ADuplicateKeyDoesNotFlap) {
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("k" + std::to_string(i));
  names[30] = "k1";  // k1 twice: in the window at 1, and out of it at 30, its indexed place
  std::vector<const char*> keys;
  for (const std::string& n : names) {
    keys.push_back(n.c_str());
    host_.heights[n] = 50;  // measured as estimated
  }
  const std::vector<float> estimates(keys.size(), 50);
  makeList(0, 50, 300, false, 0);
  // The window at 0 holds places 0 to 5; k1 stands at place 1 but its indexed place, 30, is
  // outside, so repeated scrolls to the same spot must neither mount nor unmount it.
  vlistSetKeys(list_, keys.data(), estimates.data(), static_cast<int32_t>(keys.size()));
  const size_t syncs = host_.mounts.size();
  for (int i = 0; i < 3; ++i) vlistOnScroll(list_, 0);
  EXPECT_EQ(host_.mounts.size(), syncs) << "the same window asks for nothing";
}

}  // namespace
