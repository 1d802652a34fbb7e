// "native" nodes show the view of a plug-in the host registered: the runner's "test.swatch"
// fills its node inside its padding with the colour of "_value". The node is laid out like any
// node, its object gets the live view's id and its events, its calls reach the plug-in, and the
// live view goes with the node.
function colourAt(x, y) { return test.pixel(x, y).slice(0, 3); }
function swatches() { var c = test.swatches(); return [c.made, c.live, c.destroyed]; }
var events = [];
var swatch = {type: "native", _view: "test.swatch", _value: "#ff0000",
              _style: {position: "absolute", left: 100, top: 50, width: 80, height: 40}};
swatch._emitViewEvent = function (event, payload) { events.push([event, payload]); };
var padded = {type: "native", _view: "test.swatch", _value: "#0000ff",
              _style: {width: 60, height: 60, padding: 10, flexShrink: 0}};
var row = {type: "view", _style: {position: "absolute", left: 300, top: 200, flexDirection: "row"},
           children: [{type: "view", _style: {width: 50, height: 60, flexShrink: 0}}, padded]};
var unknown = {type: "native", _view: "no.such.view", _style: {position: "absolute", left: 0, top: 300, width: 50, height: 50}};
var screen = {type: "screen", _style: {backgroundColor: "#ffffff", width: "100%", height: "100%"},
              children: [swatch, row, unknown]};
_creatorUI.openScreen(screen);
var settled = [];
function call(target, method, args) {
  _creatorUtils.callNativeView(target, method, args, function (v) { settled.push(method + " " + v); },
                               function (e) { settled.push(method + " error " + e); });
}

steps([
  [50, function () {
    same(swatches(), [2, 2, 0], "one live view per known native node");
    check(typeof swatch._viewId === "number" && swatch._viewId > 0, "the node object has its live view's id");
    same(unknown._viewId, undefined, "an unknown view name makes no live view");
    same(rectOf(swatch), [100, 50, 80, 40], "laid out like any node");
    same(colourAt(140, 70), [255, 0, 0], "the plug-in's view shows where the node is");
    same([colourAt(101, 51), colourAt(179, 89)], [[255, 0, 0], [255, 0, 0]], "it fills the node");
    same([colourAt(99, 70), colourAt(181, 70), colourAt(140, 49), colourAt(140, 91)],
         [[255, 255, 255], [255, 255, 255], [255, 255, 255], [255, 255, 255]], "and nothing around it");
    same(rectOf(padded), [350, 200, 60, 60], "a native node in a row");
    same([colourAt(380, 230), colourAt(355, 230), colourAt(380, 205)], [[0, 0, 255], [255, 255, 255], [255, 255, 255]],
         "its view fills the node inside the padding");
    call(swatch, "size", []);
    call(swatch._viewId, "setColor", ["#00ff00"]);
    call(swatch, "ping", [{n: 1}]);
    call(swatch, "nope", []);
    call(unknown, "size", []);
  }],
  [50, function () {
    same(settled, ["size [80,40]", "setColor true", "ping true", "nope error Unknown method: nope",
                   "size error Unknown view: undefined"], "calls reach the plug-in through the node");
    same(events, [["pong", "{\"n\":1}"]], "the plug-in's events reach the node object");
    same(colourAt(140, 70), [0, 255, 0], "the plug-in changed its view");
    // The node moves and grows: the view follows it.
    _creatorUI.mergeStyle(swatch._id, {left: 200, width: 100});
  }],
  [50, function () {
    same([colourAt(205, 70), colourAt(295, 70), colourAt(150, 70)], [[0, 255, 0], [0, 255, 0], [255, 255, 255]],
         "the view follows its node's layout");
    var id = swatch._viewId;
    _creatorUI.removeNode(screen._id, swatch);
    same(swatches(), [2, 1, 1], "the live view is destroyed with its node");
    settled = [];
    call(id, "size", []);
  }],
  [50, function () {
    same(settled, ["size error Unknown view: " + swatch._viewId], "a removed node's view takes no calls");
    same(colourAt(250, 70), [255, 255, 255], "its view is gone from the screen");
    _creatorUI.openScreen({type: "screen"});
    same(swatches(), [2, 0, 2], "closing the screen destroys the rest");
    same(colourAt(380, 230), [255, 255, 255], "nothing of them shows");
  }],
]);
