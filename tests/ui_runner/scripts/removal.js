// Script code called by a node - scroll and list listeners, the list's window change, the button
// methods - may remove that node or close its screen: the node stops there and nothing that is
// gone is touched again.
function rows(count) {
  var list = [];
  for (var i = 0; i < count; i++) list.push({type: "view", _style: {height: 100, flexShrink: 0}});
  return list;
}
var screen;
var calls = [];
var scroller = {type: "scrollable", _style: {position: "absolute", left: 0, top: 0, width: 200, height: 200},
                children: rows(10)};
scroller.sl = [function (y) { calls.push("sl " + y); _creatorUI.removeNode(screen._id, scroller); }];
scroller.srl = [function () { calls.push("srl"); }];
var button = {type: "button", _style: {position: "absolute", left: 600, top: 0, width: 100, height: 50}};
button._emitTouchStart = function () {
  calls.push("start");
  _creatorUI.removeNode(screen._id, button);
  return {onMove: function () { calls.push("move"); }, onEnd: function () { calls.push("end"); }};
};
button._emitClick = function () { calls.push("click"); };
var keys = [], estimates = [];
for (var i = 0; i < 100; i++) { keys.push("k" + i); estimates.push(50); }
var list = {type: "vlist", _keys: keys, _estimates: estimates, _endThreshold: 4000,
            _style: {position: "absolute", left: 300, top: 0, width: 200, height: 200}};
list.closeOnSync = false;
list._syncWindow = function (removed, added) {
  added.forEach(function (key) { _creatorUI.vlistMount(list, key, {type: "view", _style: {height: 50}}); });
  if (list.closeOnSync) {
    calls.push("sync closes");
    _creatorUI.closeScreen();
    _creatorUI.vlistMount(list, "k99", {type: "view"});
  }
};
list.erl = [function () { calls.push("erl"); }];
screen = {type: "screen", _style: {width: "100%", height: "100%"}, children: [scroller, button, list]};
_creatorUI.openScreen(screen);

steps([
  [50, function () {
    test.wheel(100, 100, 0, 50);
    test.wheel(100, 100, 0, 50);
    same(scroller._id, 0, "the scrollable removed itself from its own listener");
    test.mouse("down", 650, 25);
    test.mouse("drag", 660, 25);
    test.mouse("up", 660, 25);
    same(button._id, 0, "the button removed itself from its touch start");
  }],
  [300, function () {
    same(calls.join(", "), "sl 50, start, move, end", "calls up to the removals");
    calls = [];
    list.closeOnSync = true;
    test.wheel(400, 100, 0, 3000);
  }],
  [100, function () {
    same(calls.join(", "), "sync closes", "the list stops after its window change closed the screen");
    same(list._id, 0, "the list is forgotten");
    test.wheel(400, 100, 0, 100);
    _creatorUI.vlistSetKeys(list, ["a"], [10]);
    _creatorUI.command(list, "scrollToEnd");
  }],
  [50, function () {
    // A list's item holds a list whose first window change removes the outer list while the
    // item is being built and laid out: the item, the inner list and its item are all forgotten.
    var outer, inner, innerItem, nested;
    inner = {type: "vlist", _keys: ["x"], _estimates: [20], _style: {height: 40, width: 100}};
    inner._syncWindow = function (removed, added) {
      if (outer._id) _creatorUI.removeNode(nested._id, outer);
      added.forEach(function (key) {
        innerItem = {type: "view", _style: {height: 20}};
        _creatorUI.vlistMount(inner, key, innerItem);
      });
    };
    var outerItem = {type: "view", _style: {height: 50}, children: [inner]};
    outer = {type: "vlist", _keys: ["a"], _estimates: [50],
             _style: {position: "absolute", left: 0, top: 0, width: 300, height: 500}};
    outer._syncWindow = function (removed, added) {
      added.forEach(function (key) { _creatorUI.vlistMount(outer, key, outerItem); });
    };
    nested = {type: "screen", _style: {width: "100%", height: "100%"}, children: [outer]};
    _creatorUI.openScreen(nested);
    same([outer._id, outerItem._id, inner._id, innerItem && innerItem._id].map(Boolean), [false, false, false, false],
         "the removed list's item, nested list and its item are forgotten");
  }],
  [50, function () { _creatorUI.closeScreen(); }],
]);
