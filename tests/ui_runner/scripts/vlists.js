// Virtual lists: the mounted window, placing by the core's offsets, scrolling by wheel and by
// command, edges, invalidation, replacement of a mounted key, refused estimates and teardown.
function makeList(count, extra) {
  var keys = [], estimates = [];
  for (var i = 0; i < count; i++) { keys.push("k" + i); estimates.push(50); }
  var list = {type: "vlist", _keys: keys, _estimates: estimates,
              _style: {position: "absolute", left: 0, top: 0, width: 300, height: 500}};
  for (var k in extra) list[k] = extra[k];
  list.mounted = {};
  list.syncs = [];
  list.offsets = [];
  list.ends = 0;
  list.starts = 0;
  list.sl = [function (y) { list.offsets.push(y); }];
  list.erl = [function () { list.ends++; }];
  list.strl = [function () { list.starts++; }];
  list._syncWindow = function (removed, added) {
    list.syncs.push([removed.length, added.length]);
    removed.forEach(function (key) { delete list.mounted[key]; });
    added.forEach(function (key) {
      var item = {type: "view", _style: {height: 50, backgroundColor: "#ff0000"}, children: [
        {type: "view", _style: {height: 10, width: 10}}]};
      list.mounted[key] = item;
      _creatorUI.vlistMount(list, key, item);
    });
  };
  return list;
}
function mountedKeys(list) { return Object.keys(list.mounted).sort(function (a, b) { return a.slice(1) - b.slice(1); }); }
function itemTop(list, key) { var r = rectOf(list.mounted[key]); return r ? r[1] : null; }

var list = makeList(10000, {_endThreshold: 100, _startThreshold: 200});
var screen = {type: "screen", _style: {width: "100%", height: "100%"}, children: [list]};
_creatorUI.openScreen(screen);

steps([
  [50, function () {
    var keys = mountedKeys(list);
    same(keys[0], "k0", "the window starts at the first key");
    check(keys.length >= 10 && keys.length <= 40, "only the items near the viewport are mounted: " + keys.length);
    same(itemTop(list, "k0"), 0, "first item at the top");
    same(itemTop(list, "k3"), 150, "items placed at their offsets");
    same(rectOf(list.mounted.k3.children[0]), [0, 150, 10, 10], "item subtrees are laid out");
    test.wheel(100, 100, 0, 1000);
    same(list.offsets, [1000], "a wheel step scrolls the list");
    same(itemTop(list, "k20"), 0, "item 20 now at the top");
    check(!("k0" in list.mounted), "items far above the viewport are unmounted");
    var first = mountedKeys(list)[0];
    check(+first.slice(1) > 0, "the window moved down: " + first);
    _creatorUI.command(list, "scrollToKey", "k500");
  }],
  [50, function () {
    same(list.offsets[list.offsets.length - 1], 25000, "scrollToKey");
    same(itemTop(list, "k500"), 0, "the key is at the top");
    same(list.ends, 0, "far from the end");
    // An item above the viewport grows: the list keeps what is shown in place.
    var tall = {type: "view", _style: {height: 90}};
    _creatorUI.vlistMount(list, "k498", tall);
    list.mounted.k498 = tall;
  }],
  [50, function () {
    same(itemTop(list, "k500"), 0, "anchoring keeps the top item in place");
    same(itemTop(list, "k500") - itemTop(list, "k498"), 140, "the grown item above it");
    list.startsBefore = list.starts;
    _creatorUI.command(list, "scrollToEnd");
  }],
  [50, function () {
    same(list.offsets[list.offsets.length - 1], 10000 * 50 + 40 - 500, "scrollToEnd stops at the last page");
    same(list.ends, 1, "the end threshold fired");
    same(itemTop(list, "k9999"), 450, "the last item at the bottom");
    _creatorUI.command(list, "scrollTo", 100);
  }],
  [50, function () {
    same(list.offsets[list.offsets.length - 1], 100, "scrollTo");
    same(list.starts, list.startsBefore + 1, "the start threshold fired near the start");
    var old = list.mounted.k3;
    var before = list.syncs.length;
    _creatorUI.vlistInvalidate(list, "k3");
  }],
  [50, function () {
    same(list.syncs[list.syncs.length - 1], [1, 1], "invalidation unmounts and mounts the key again");
    check(list.mounted.k3._id > 0, "the new item is live");
    // A second mount of a mounted key replaces the item.
    var first = list.mounted.k4;
    var second = {type: "view", _style: {height: 80}};
    _creatorUI.vlistMount(list, "k4", second);
    same(first._id, 0, "the replaced item is forgotten");
    check(second._id > 0, "the replacement is live");
    list.mounted.k4 = second;
  }],
  [50, function () {
    same(rectOf(list.mounted.k4)[3], 80, "the replacement was measured");
    same(itemTop(list, "k5") - itemTop(list, "k4"), 80, "later items moved by its height");
    _creatorUI.vlistSetKeys(list, ["a", "b"], [10, "x"]);
  }],
  [50, function () {
    check("k5" in list.mounted, "estimates that are not all numbers change nothing");
    _creatorUI.vlistSetKeys(list, [1, 2], [50, 50]);
  }],
  [50, function () {
    same(Object.keys(list.mounted).sort(), ["1", "2"], "keys given as numbers arrive as texts");
    var items = [list.mounted["1"], list.mounted["2"]];
    _creatorUI.closeScreen();
    list.closedItems = items;
  }],
  [100, function () {
    same(list.closedItems.map(function (i) { return i._id; }), [0, 0], "closing the screen forgets the items");
    same(list._id, 0, "and the list");
    // A list built with estimates that do not pair up with its keys stays empty.
    var bad = makeList(0, {_keys: ["a", "b"], _estimates: [10, "x"]});
    var inverted = makeList(100, {_inverted: true, _style: {position: "absolute", left: 400, top: 0, width: 300, height: 500}});
    list.bad = bad;
    list.inverted = inverted;
    _creatorUI.openScreen({type: "screen", _style: {width: "100%", height: "100%"}, children: [bad, inverted]});
  }],
  [100, function () {
    same(list.bad.syncs, [], "refused estimates at build: nothing mounted");
    var inv = list.inverted;
    check("k99" in inv.mounted, "an inverted list shows its end");
    same(itemTop(inv, "k99"), 450, "the last item at the bottom");
  }],
]);
