// Virtual-list rows whose size changes after they were mounted: a row whose text grows, rows
// mounted while a layout pass is pending that changes the list's width, and a window resize.
// Rows stay stacked without gaps or overlaps, as wide as the list, and take clicks over their
// whole height.
var clicks = [];
var words = "one two three four five six seven eight nine ten eleven twelve thirteen fourteen";

function makeList(count) {
  var keys = [], estimates = [];
  for (var i = 0; i < count; i++) { keys.push("k" + i); estimates.push(30); }
  var list = {type: "vlist", _keys: keys, _estimates: estimates, _style: {flexGrow: 1, height: "100%"}};
  list.rows = {};
  list.texts = {};
  list._syncWindow = function (removed, added) {
    removed.forEach(function (key) { delete list.rows[key]; delete list.texts[key]; });
    added.forEach(function (key) {
      var text = {type: "text", _text: "row " + key, _style: {fontSize: 16, lineHeight: 20}};
      var row = {type: "button", _style: {paddingTop: 5, paddingBottom: 5, backgroundColor: "#eeeeee"},
                 children: [text]};
      row._emitClick = function () { clicks.push(key); };
      list.rows[key] = row;
      list.texts[key] = text;
      _creatorUI.vlistMount(list, key, row);
    });
  };
  return list;
}

function mountedInOrder(list) {
  return Object.keys(list.rows).sort(function (a, b) { return list.order.indexOf(a) - list.order.indexOf(b); });
}

// Every mounted row as wide as the list, and each following row starting where the one before
// it ends.
function checkStacked(list, what) {
  var listRect = rectOf(list);
  var keys = mountedInOrder(list);
  check(keys.length > 3, what + ": rows mounted: " + keys.length);
  keys.forEach(function (key, i) {
    var r = rectOf(list.rows[key]);
    same(r[2], listRect[2], what + ": " + key + " as wide as the list");
    if (i + 1 < keys.length && list.order.indexOf(keys[i + 1]) === list.order.indexOf(key) + 1) {
      same(rectOf(list.rows[keys[i + 1]])[1], r[1] + r[3], what + ": " + keys[i + 1] + " right below " + key);
    }
  });
}

var list = makeList(200);
list.order = list._keys.slice();
var side = {type: "view", _style: {width: 100, height: "100%", backgroundColor: "#000000"}};
var holder = {type: "view", _style: {flexDirection: "row", width: "100%", height: "100%"}, children: [list]};
_creatorUI.openScreen({type: "screen", _style: {width: "100%", height: "100%"}, children: [holder]});

steps([
  [50, function () {
    checkStacked(list, "at first");
    same(rectOf(list.rows.k2)[3], 30, "a one-line row");
    // The text of a row grows to several lines.
    _creatorUI.updateNode(list.texts.k2._id, "text", words + " " + words + " " + words);
  }],
  [50, function () {
    var grown = rectOf(list.rows.k2);
    check(grown[3] >= 70, "the row grew with its text: " + grown[3]);
    checkStacked(list, "after the row grew");
    clicks = [];
    test.mouse("down", 20, grown[1] + grown[3] - 4);
    test.mouse("up", 20, grown[1] + grown[3] - 4);
    same(clicks, ["k2"], "the grown row takes clicks over its whole height");
    // In one turn: a sidebar narrows the list (its layout pass waits for the flush) and rows
    // are inserted and mounted at once, before that pass.
    _creatorUI.insertNode(0, holder._id, side);
    _creatorUI.vlistInsertKeys(list, 4, ["n0", "n1"], [30, 30]);
    list.order.splice(4, 0, "n0", "n1");
    list.mountedBeforePass = ("n0" in list.rows) && ("n1" in list.rows);
  }],
  [50, function () {
    check(list.mountedBeforePass, "the inserted rows were mounted before the pass");
    same(rectOf(list)[0], 100, "the list moved right of the sidebar");
    checkStacked(list, "after the pass that narrowed the list");
    // The window itself changes size.
    test.resize(500, 300);
  }],
  [50, function () {
    same(rectOf(list)[2], 400, "the list follows the window");
    checkStacked(list, "after the window shrank");
    test.resize(800, 600);
  }],
  [50, function () {
    checkStacked(list, "after the window grew back");
    test.wheel(300, 300, 0, 400);
  }],
  [50, function () {
    checkStacked(list, "after a scroll");
  }],
]);
