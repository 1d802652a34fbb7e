// Buttons pressed through the runner's event path: touch start, click, long press and its
// move tolerance, trackers, isButtonPressed, pressed styles with and without a transition, and
// the hit rules.
var log = [];
function button(name, left, extra) {
  var style = {position: "absolute", left: left, top: 100, width: 100, height: 50, backgroundColor: "#0000ff",
               onPressed: {backgroundColor: "#ff0000"}};
  for (var k in extra) style[k] = extra[k];
  var b = {type: "button", _style: style, children: [
    {type: "view", _style: {width: 20, height: 20, backgroundColor: "#00ff00"}}]};
  b.longPressResult = undefined;
  b.startResult = undefined;
  b._emitTouchStart = function (id, x, y) { log.push([name, "start", id, x, y]); return b.startResult; };
  b._emitLongPress = function (id, x, y) { log.push([name, "long", id, x, y]); return b.longPressResult; };
  b._emitClick = function (id, x, y) { log.push([name, "click", id, x, y]); };
  return b;
}
var plain = button("plain", 100, {});
var slow = button("slow", 300, {onPressed: {opacity: 0.2, duration: 200}});
var off = button("off", 500, {pointerEvents: "none"});
var under = {type: "view", _interactive: true, _style: {position: "absolute", left: 500, top: 100, width: 100, height: 50}};
var screen = {type: "screen", _interactive: true, _style: {width: "100%", height: "100%"}, children: [under, plain, slow, off]};
var screenStarts = [];
screen._emitTouchStart = function (id, x, y) { screenStarts.push([x, y]); return null; };
_creatorUI.openScreen(screen);

function names() { return log.map(function (e) { return e[0] + ":" + e[1]; }).join(" "); }
function rgb(x, y) { return test.pixel(x, y).slice(0, 3); }

var cases = [];
// Presses: where the release lands decides the click.
[
  {what: "release inside", up: [180, 140], expect: "plain:start plain:click"},
  {what: "release outside", up: [250, 300], expect: "plain:start"},
  {what: "release at the far edge, outside", up: [200, 125], expect: "plain:start"},
].forEach(function (c) {
  cases.push([30, function () {
    log = [];
    test.mouse("down", 150, 125);
    same(log[0], ["plain", "start", 1, 150, 125], c.what + ": touch start with pointer 1 and the window point");
    check(_creatorUI.isButtonPressed(plain._id), c.what + ": pressed while held");
    test.mouse("drag", c.up[0], c.up[1]);
    test.mouse("up", c.up[0], c.up[1]);
    same(names(), c.expect, c.what);
    if (c.expect.indexOf("click") >= 0) same(log[1], ["plain", "click", 1, c.up[0], c.up[1]], c.what + ": click point");
    check(!_creatorUI.isButtonPressed(plain._id), c.what + ": not pressed after the release");
  }]);
});

// Pressed styles switch at once without a transition.
cases.push([30, function () {
  same(test.pixels(118, 119, 3, 2), [0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255],
       "test.pixels gives r, g, b row by row");
  same(test.pixel(0, 0), [255, 255, 255, 255], "over white");
  same(test.pixel(800, 0), [0, 0, 0, 0], "outside the root");
  same([test.pixel(1, "x"), test.pixels(0, 0, 0, 1), test.mouse("press", 1, 1), test.mouse("down", NaN, 1),
        test.wheel(1, 1, 0)], [false, false, false, false, false], "bad arguments are refused");
  same(rgb(110, 140), [0, 0, 255], "idle colour");
  test.mouse("down", 150, 125);
  same(rgb(110, 140), [255, 0, 0], "pressed colour at once");
  same(rgb(105, 105), [0, 255, 0], "children still drawn");
  test.mouse("up", 150, 125);
  same(rgb(110, 140), [0, 0, 255], "idle colour after the release");
}]);

// With a transition the pressed opacity arrives over 0.2 s.
cases.push([30, function () {
  test.mouse("down", 350, 125);
  same(rgb(310, 140), [0, 0, 255], "transition: nothing changes before the animation starts");
}]);
cases.push([100, function () {
  var mid = rgb(310, 140);
  check(mid[0] > 20 && mid[0] < 190 && mid[2] == 255, "transition: half-way colour " + mid);
}]);
cases.push([250, function () {
  same(rgb(310, 140), [204, 204, 255], "transition: pressed opacity at the end");
  test.mouse("up", 350, 125);
}]);
cases.push([300, function () { same(rgb(310, 140), [0, 0, 255], "transition: back to idle"); }]);

// Long presses: the result decides whether the click follows.
[
  {what: "accepted long press", result: true, expect: "plain:start plain:long"},
  {what: "declined long press", result: undefined, expect: "plain:start plain:long plain:click"},
  {what: "null declines", result: null, expect: "plain:start plain:long plain:click"},
].forEach(function (c) {
  cases.push([30, function () {
    log = [];
    plain.longPressResult = c.result;
    test.mouse("down", 120, 110);
  }]);
  cases.push([650, function () {
    same(log[1], ["plain", "long", 1, 120, 110], c.what + ": long press at the press point");
    test.mouse("up", 121, 111);
    same(names(), c.expect, c.what);
    plain.longPressResult = undefined;
  }]);
});

// Moving within 10 points keeps the long press; beyond cancels it.
[
  {what: "exactly 10 points", to: [126, 118], expect: "plain:start plain:long plain:click"},
  {what: "11 points", to: [131, 110], expect: "plain:start plain:click"},
].forEach(function (c) {
  cases.push([30, function () {
    log = [];
    test.mouse("down", 120, 110);
    test.mouse("drag", c.to[0], c.to[1]);
  }]);
  cases.push([650, function () {
    test.mouse("up", c.to[0], c.to[1]);
    same(names(), c.expect, c.what);
  }]);
});

// Trackers: a long press's "track" object, and a touch-start object without onMove.
var moves = [], ends = [];
cases.push([30, function () {
  log = [];
  plain.longPressResult = {track: {onMove: function (e) { moves.push([e.clientX, e.deltaX]); },
                                   onEnd: function (e) { ends.push([e.clientX, e.deltaX]); }}};
  test.mouse("down", 120, 110);
}]);
cases.push([650, function () {
  test.mouse("drag", 125, 110);
  test.mouse("drag", 140, 110);
  test.mouse("up", 150, 110);
  same(moves, [[125, 5], [140, 15]], "long-press tracker moves");
  same(ends, [[150, 10]], "long-press tracker end");
  same(names(), "plain:start plain:long", "no click after a taken long press");
  plain.longPressResult = undefined;
  moves = []; ends = [];
  plain.startResult = {onEnd: function (e) { ends.push([e.clientX, e.deltaX]); }};
  test.mouse("down", 120, 110);
  test.mouse("drag", 125, 110);
  test.mouse("up", 130, 110);
  same(moves, [], "a tracker without onMove gets no moves");
  same(ends, [[130, 10]], "its end has deltas against the press");
  plain.startResult = undefined;
}]);

// Hit rules: a button without interaction lets presses through to what lies behind it.
cases.push([30, function () {
  log = []; screenStarts = [];
  test.mouse("down", 550, 125);
  test.mouse("up", 550, 125);
  same(names(), "", "a button with pointerEvents none is not pressed");
  same(screenStarts, [[550, 125]], "the press reached the screen");
  same(test.clickFirstButton(), true, "self-test click");
  same(log, [["plain", "start", 1, 50, 25], ["plain", "click", 1, 50, 25]], "the self-test click reports the button's centre");
}]);

// A button removed while held: its queued pressed change, its long press and its release touch
// nothing that is gone.
var slowId;
cases.push([30, function () {
  log = [];
  slowId = slow._id;
  test.mouse("down", 350, 125);
  check(_creatorUI.isButtonPressed(slowId), "held before the removal");
  _creatorUI.removeNode(screen._id, slow);
  check(!_creatorUI.isButtonPressed(slowId), "a forgotten button leaves the held set");
  same(slow._id, 0, "forgotten");
}]);
cases.push([650, function () {
  test.mouse("up", 350, 125);
  same(names(), "slow:start", "no long press and no click from a forgotten button");
  check(!_creatorUI.isButtonPressed(slowId), "still not held");
}]);

steps(cases);
